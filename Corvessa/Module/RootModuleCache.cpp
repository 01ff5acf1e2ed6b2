/*
 * Reads the stored set once on construction, edits that copy in memory and writes the whole set
 * back only when an edit changed it.
 */
#include "Corvessa/Module/RootModuleCache.h"

#include "Corvessa/Common/CacheKey.h"

#include <algorithm>
#include <utility>

namespace corvessa {

RootModuleCache::RootModuleCache(std::shared_ptr<KeyValueStore> store, std::optional<Locale> locale)
    : store_(std::move(store)), locale_(std::move(locale)) {
    if (auto stored = store_->rootModules(locale_)) modules_ = std::move(*stored);
}

bool RootModuleCache::addModules(const std::set<std::string>& specifiers) {
    // `std::includes` is also true for an empty `specifiers`, so that case writes nothing.
    if (std::includes(modules_.begin(), modules_.end(), specifiers.begin(), specifiers.end())) return false;
    modules_.insert(specifiers.begin(), specifiers.end());
    store_->saveRootModules(modules_, locale_);
    return true;
}

void RootModuleCache::removeModules(const std::vector<std::string>& specifiers) {
    bool removed = false;
    // `erase` must stand first in the condition: with `removed` in front, the short circuit would
    // skip all specifiers after the first one removed.
    for (const auto& specifier : specifiers) removed = modules_.erase(specifier) > 0 || removed;
    if (!removed) return;
    // The store never writes an empty set, so the last root goes by removing the entry itself.
    if (modules_.empty()) {
        store_->removeValue(localizedKey(CacheKey::rootModules, locale_));
    } else {
        store_->saveRootModules(modules_, locale_);
    }
}

}  // namespace corvessa
