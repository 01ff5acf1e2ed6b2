// The fixed keys the runtime keeps in its key-value stores, and their per-locale forms.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"

#include <optional>
#include <string>

namespace corvessa {

enum class CacheKey {
    isProduction,             // "isProduction"
    isUpdateReady,            // "isUpdateReady"
    manifest,                 // "manifest"
    rootModules,              // "rootModules"
    specifierURLMap,          // "specifierURLMap"
    rootDependencyMap,        // "rootDependencyMap"
    additionalLocales,        // "additionalLocales"
    foundStaticResourceUrls,  // "FoundStaticResourceUrls"
};

CORVESSA_EXPORT std::string rawValue(CacheKey key);

// The key itself without a locale; otherwise the key, "_" and the locale's cache-key suffix
// ("rootModules_en_us" for en-US).
CORVESSA_EXPORT std::string localizedKey(CacheKey key, const std::optional<Locale>& locale);

}  // namespace corvessa
