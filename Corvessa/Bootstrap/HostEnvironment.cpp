/*
 * Drives a bootstrapper through the manifest, with the optional worker name as the only switch
 * between page and worker. Modules are first noted and later applied together, after the
 * resources.
 */
#include "Corvessa/Bootstrap/HostEnvironment.h"

namespace corvessa {

HostEnvironment HostEnvironment::webView() { return HostEnvironment(std::nullopt); }

HostEnvironment HostEnvironment::worker(std::string name) { return HostEnvironment(std::move(name)); }

void HostEnvironment::bootstrap(HostEnvironmentBootstrapper& bootstrapper, const Manifest& manifest,
                                const platform::foundation::URL& baseURL) const {
    bootstrapper.applyBaseURL(baseURL.absoluteString());
    if (workerName_) {
        auto entry = manifest.workers.find(*workerName_);
        if (entry != manifest.workers.end()) bootstrapper.applyRootComponent(entry->second.specifier);
        bootstrapper.loadModule(manifest.bootstrapModule);
    } else {
        bootstrapper.loadModule(manifest.bootstrapModule);
        for (const auto& reference : manifest.preloadModules) bootstrapper.loadModule(reference);
    }
    for (const auto& resource : manifest.resources) bootstrapper.applyResource(resource);
    // This has to follow the last loadModule, as it covers just the modules noted by then. A
    // resource that throws above therefore stops the walk before any module code is applied.
    bootstrapper.applyModule();
    if (manifest.meta) {
        for (const auto& tag : *manifest.meta) bootstrapper.applyMetaTag(tag);
    }
}

}  // namespace corvessa
