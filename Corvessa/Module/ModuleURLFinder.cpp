/*
 * Resolves module specifiers to URLs from copies of the store's maps and root lists, one set for
 * the default and one for the current locale. Lookups try the copy first and reread the store on a
 * miss, so additions are noticed but a changed or removed entry can linger. The locking entry
 * points guard this state with mutex_; the helpers they call take no lock.
 */
#include "Corvessa/Module/ModuleURLFinder.h"

#include <utility>

namespace corvessa {

using platform::foundation::URL;

namespace {

std::optional<URL> lookup(const std::optional<KeyValueStore::SpecifierURLMap>& map, const std::string& specifier) {
    if (!map) return std::nullopt;
    auto it = map->find(specifier);
    if (it == map->end()) return std::nullopt;
    return it->second;
}

}  // namespace

// A plain prefix test: "@quorvane/label-x" and "@quorvane/labels" both match.
bool isLabelModule(const std::string& specifier) { return specifier.starts_with("@quorvane/label"); }

ModuleURLFinder::ModuleURLFinder(std::shared_ptr<KeyValueStore> store, std::optional<Locale> locale)
    : store_(std::move(store)) {
    specifierURLMap_ = store_->specifierURLMap(std::nullopt);
    rootModules_ = store_->rootModules(std::nullopt).value_or(std::set<std::string>{});
    updateLocale(locale);
}

// Replaces the localized copies together, so they cannot belong to different locales.
// urlForSpecifier and mappings call it with mutex_ held.
void ModuleURLFinder::updateLocale(const std::optional<Locale>& locale) {
    currentLocale_ = locale;
    if (!locale) {
        localizedSpecifierURLMap_.reset();
        localizedRootModules_.clear();
        return;
    }
    localizedSpecifierURLMap_ = store_->specifierURLMap(locale);
    localizedRootModules_ = store_->rootModules(locale).value_or(std::set<std::string>{});
}

std::optional<URL> ModuleURLFinder::urlForSpecifier(const std::string& specifier, const std::optional<Locale>& locale) {
    std::lock_guard lock(mutex_);
    if (locale != currentLocale_) updateLocale(locale);
    if (currentLocale_) {
        if (isLabelModule(specifier)) return localizedLookup(specifier);
        // A root that is known by default but not recorded for this locale gives no URL, even
        // though the default map may have one. Label modules never get this far and have no
        // fallback to the default map.
        if (containsInRootList(specifier) && !containsInLocalizedRootList(specifier)) return std::nullopt;
    }
    return defaultLookup(specifier);
}

// Takes no locale: it searches the one last set through updateLocale, and finds nothing if there
// is none.
std::optional<URL> ModuleURLFinder::findURLInLocalizedMap(const std::string& specifier) {
    std::lock_guard lock(mutex_);
    return localizedLookup(specifier);
}

std::optional<URL> ModuleURLFinder::findURLInDefaultMap(const std::string& specifier) {
    std::lock_guard lock(mutex_);
    return defaultLookup(specifier);
}

std::optional<URL> ModuleURLFinder::localizedLookup(const std::string& specifier) {
    if (!currentLocale_) return std::nullopt;
    if (auto url = lookup(localizedSpecifierURLMap_, specifier)) return url;
    localizedSpecifierURLMap_ = store_->specifierURLMap(currentLocale_);
    return lookup(localizedSpecifierURLMap_, specifier);
}

std::optional<URL> ModuleURLFinder::defaultLookup(const std::string& specifier) {
    if (auto url = lookup(specifierURLMap_, specifier)) return url;
    specifierURLMap_ = store_->specifierURLMap(std::nullopt);
    return lookup(specifierURLMap_, specifier);
}

// Only a miss rereads the store, so a newly added root is seen at once.
bool ModuleURLFinder::containsInRootList(const std::string& specifier) {
    if (rootModules_.contains(specifier)) return true;
    rootModules_ = store_->rootModules(std::nullopt).value_or(std::set<std::string>{});
    return rootModules_.contains(specifier);
}

bool ModuleURLFinder::containsInLocalizedRootList(const std::string& specifier) {
    if (!currentLocale_) return false;
    if (localizedRootModules_.contains(specifier)) return true;
    localizedRootModules_ = store_->rootModules(currentLocale_).value_or(std::set<std::string>{});
    return localizedRootModules_.contains(specifier);
}

std::map<std::string, std::string> ModuleURLFinder::mappings(const std::optional<Locale>& locale) {
    std::lock_guard lock(mutex_);
    if (locale != currentLocale_) updateLocale(locale);
    std::map<std::string, std::string> result;
    // Unlike the single lookups, this always rereads the store, so the merged result does not rest
    // on old copies.
    specifierURLMap_ = store_->specifierURLMap(std::nullopt);
    if (specifierURLMap_) {
        for (const auto& [specifier, url] : *specifierURLMap_) result[specifier] = url.absoluteString();
    }
    if (currentLocale_) {
        localizedSpecifierURLMap_ = store_->specifierURLMap(currentLocale_);
        if (localizedSpecifierURLMap_) {
            // Written after the default entries, so the localized URL wins where both maps have
            // the specifier.
            for (const auto& [specifier, url] : *localizedSpecifierURLMap_) result[specifier] = url.absoluteString();
        }
    }
    return result;
}

}  // namespace corvessa
