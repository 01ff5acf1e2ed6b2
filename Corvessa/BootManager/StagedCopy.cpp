/*
 * Walks the staging side of both stores from the manifest down to the modules and answers false at
 * the first gap. The resource store yields the manifest and is probed for each resource URL, then
 * the manifest's required modules become the roots of a depth-first walk through the module store.
 * One visited set is shared by all the roots, so a module that several of them reach is decoded
 * once.
 */
#include "Corvessa/BootManager/StagedCopy.h"

#include "Corvessa/Common/URLResolution.h"

#include <set>
#include <string>

namespace corvessa {

namespace {

// Whether `specifier` and every mapped dependency below it have a decodable definition in staging.
bool isModuleGraphComplete(const std::string& specifier, const DuoCacheStore& moduleStore,
                           const SpecifierURLCache& urls, std::set<std::string>& visited) {
    // Counting a visited specifier as complete ends cycles such as a to b to a, and hides no gap,
    // because one failed visit makes the whole check false.
    if (!visited.insert(specifier).second) return true;
    auto url = urls.urlForSpecifier(specifier);
    if (!url) return false;
    auto definition = moduleStore.moduleDefinition(*url, CacheType::staging);
    if (!definition) return false;
    for (const auto& dependency : definition->dependencies.value_or(std::vector<ModuleReference>{})) {
        // An unmapped dependency is passed over, while an unmapped root fails at the lookup above.
        if (!urls.urlForSpecifier(dependency.specifier)) continue;
        if (!isModuleGraphComplete(dependency.specifier, moduleStore, urls, visited)) return false;
    }
    return true;
}

}  // namespace

std::vector<platform::foundation::URL> resourceURLs(const Manifest& manifest,
                                                    const platform::foundation::URL& baseURL) {
    std::vector<platform::foundation::URL> urls;
    for (const auto& resource : manifest.resources) {
        if (auto url = makeURL(resource.source, baseURL)) urls.push_back(*url);
    }
    return urls;
}

bool isStagedCopyComplete(const DuoCacheStore& resourceStore, const DuoCacheStore& moduleStore,
                          const platform::foundation::URL& baseURL) {
    auto manifest = resourceStore.manifest(CacheType::staging);
    if (!manifest) return false;
    for (const auto& url : resourceURLs(*manifest, baseURL)) {
        // The key is the resolved URL's text, so a relative source is found only under the base
        // URL it was stored with.
        if (!resourceStore.value(url.absoluteString(), CacheType::staging)) return false;
    }
    return areStagedModuleGraphsComplete(moduleStore, manifest->requiredBootstrapModules());
}

bool areStagedModuleGraphsComplete(const DuoCacheStore& moduleStore, const std::vector<ModuleReference>& roots) {
    auto urls = moduleStore.specifierURLCache(CacheType::staging, std::nullopt);
    std::set<std::string> visited;
    for (const auto& reference : roots) {
        if (!isModuleGraphComplete(reference.specifier, moduleStore, *urls, visited)) return false;
    }
    return true;
}

}  // namespace corvessa
