// What one cached copy of the application consists of, and whether the staging stores hold all of it:
// the manifest, every resource it lists and the module graph of every module it needs, each present
// and decodable. Promotion checks it, so a partial or altered staging copy is never promoted.
//
// Thread safety: free functions over stores that accept calls from any thread; the staging stores must
// not change while the check runs.
#pragma once

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Platform/Foundation/URL.h"

#include <vector>

namespace corvessa {

// The URLs of the manifest's resources, in manifest order, resolved against `baseURL`; a resource whose
// source is empty or gives no URL is left out.
CORVESSA_EXPORT std::vector<platform::foundation::URL> resourceURLs(const Manifest& manifest,
                                                                    const platform::foundation::URL& baseURL);

// Whether the staging module store maps each of `roots` and decodes its definition and that of every
// mapped dependency, transitively.
CORVESSA_EXPORT bool areStagedModuleGraphsComplete(const DuoCacheStore& moduleStore,
                                                   const std::vector<ModuleReference>& roots);

// Whether the staging stores hold a whole copy: the staging manifest decodes, each of its resources has
// a value in the staging resource store, and for each required bootstrap module the staging module store
// maps the specifier and decodes its definition and that of every mapped dependency, transitively.
CORVESSA_EXPORT bool isStagedCopyComplete(const DuoCacheStore& resourceStore, const DuoCacheStore& moduleStore,
                                          const platform::foundation::URL& baseURL);

}  // namespace corvessa
