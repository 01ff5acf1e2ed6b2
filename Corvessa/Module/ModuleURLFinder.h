// Answers which cached module URL serves a specifier for an optional locale, from the default and the
// localized specifier-to-URL maps and root-module sets of one store.
//
// It keeps in-memory copies and re-reads a copy from the store when a lookup misses it, on a locale
// change and in `mappings`. With a locale, label modules ("@quorvane/label...") are answered from the
// locale's map only, and a default root module not yet loaded for the locale is reported missing so that
// it gets loaded for that locale. An entry already held is returned even when the store has since changed.
//
// Thread safety: every member may be called from any thread; one mutex serialises the lookups, which
// change the copies.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT ModuleURLFinder {
public:
    ModuleURLFinder(std::shared_ptr<KeyValueStore> store, std::optional<Locale> locale);
    ModuleURLFinder(const ModuleURLFinder&) = delete;
    ModuleURLFinder& operator=(const ModuleURLFinder&) = delete;

    // The cached module URL for `specifier` in `locale`, or nothing when it must be loaded first.
    std::optional<platform::foundation::URL> urlForSpecifier(const std::string& specifier,
                                                             const std::optional<Locale>& locale);
    // The URL in the current locale's map (nothing without a current locale).
    std::optional<platform::foundation::URL> findURLInLocalizedMap(const std::string& specifier);
    std::optional<platform::foundation::URL> findURLInDefaultMap(const std::string& specifier);
    // Every mapping known for `locale`: the stored default map overlaid by the locale's map, URLs as
    // absolute texts. Always re-reads the maps.
    std::map<std::string, std::string> mappings(const std::optional<Locale>& locale);

private:
    void updateLocale(const std::optional<Locale>& locale);
    std::optional<platform::foundation::URL> localizedLookup(const std::string& specifier);
    std::optional<platform::foundation::URL> defaultLookup(const std::string& specifier);
    bool containsInRootList(const std::string& specifier);
    bool containsInLocalizedRootList(const std::string& specifier);

    const std::shared_ptr<KeyValueStore> store_;
    std::mutex mutex_;
    std::optional<Locale> currentLocale_;
    std::optional<KeyValueStore::SpecifierURLMap> specifierURLMap_;
    std::set<std::string> rootModules_;
    std::optional<KeyValueStore::SpecifierURLMap> localizedSpecifierURLMap_;
    std::set<std::string> localizedRootModules_;
};

// Whether `specifier` names a label module: it begins with "@quorvane/label" (case-sensitive).
CORVESSA_EXPORT bool isLabelModule(const std::string& specifier);

}  // namespace corvessa
