/*
 * Maps each cache key to its stored text and appends the locale suffix when a locale is given.
 */
#include "Corvessa/Common/CacheKey.h"

namespace corvessa {

std::string rawValue(CacheKey key) {
    switch (key) {
        case CacheKey::isProduction: return "isProduction";
        case CacheKey::isUpdateReady: return "isUpdateReady";
        case CacheKey::manifest: return "manifest";
        case CacheKey::rootModules: return "rootModules";
        case CacheKey::specifierURLMap: return "specifierURLMap";
        case CacheKey::rootDependencyMap: return "rootDependencyMap";
        case CacheKey::additionalLocales: return "additionalLocales";
        // Starts with a capital, unlike its enumerator; changing the spelling would orphan entries
        // already stored under it.
        case CacheKey::foundStaticResourceUrls: return "FoundStaticResourceUrls";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string localizedKey(CacheKey key, const std::optional<Locale>& locale) {
    std::string text = rawValue(key);
    if (locale) text += "_" + locale->cacheKeySuffix();
    return text;
}

}  // namespace corvessa
