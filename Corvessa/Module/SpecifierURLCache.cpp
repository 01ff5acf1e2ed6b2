/*
 * Keeps the whole specifier map in memory behind one reader-writer lock, filled once from the
 * store by the constructor. Lookups copy the URL out under the shared lock, so a later write can't
 * change a result already returned. Changes reach the store only as a save of the complete map.
 */
#include "Corvessa/Module/SpecifierURLCache.h"

#include <mutex>
#include <utility>

namespace corvessa {

using platform::foundation::URL;

SpecifierURLCache::SpecifierURLCache(std::shared_ptr<KeyValueStore> store, std::optional<Locale> locale)
    : store_(std::move(store)), locale_(std::move(locale)) {
    if (auto stored = store_->specifierURLMap(locale_)) map_ = std::move(*stored);
}

std::optional<URL> SpecifierURLCache::urlForSpecifier(const std::string& specifier) const {
    std::shared_lock lock(mutex_);
    auto it = map_.find(specifier);
    if (it == map_.end()) return std::nullopt;
    return it->second;
}

void SpecifierURLCache::setURL(const URL& url, const std::string& specifier, bool saveImmediately) {
    std::unique_lock lock(mutex_);
    auto it = map_.find(specifier);
    if (it != map_.end() && it->second == url) return;
    map_.insert_or_assign(specifier, url);
    // Still under the exclusive lock, so no other write can slip in between the change and its
    // save.
    if (saveImmediately) store_->saveSpecifierURLMap(map_, locale_);
}

void SpecifierURLCache::saveMapping() {
    std::shared_lock lock(mutex_);
    store_->saveSpecifierURLMap(map_, locale_);
}

bool SpecifierURLCache::isEmpty() const {
    std::shared_lock lock(mutex_);
    return map_.empty();
}

std::size_t SpecifierURLCache::count() const {
    std::shared_lock lock(mutex_);
    return map_.size();
}

}  // namespace corvessa
