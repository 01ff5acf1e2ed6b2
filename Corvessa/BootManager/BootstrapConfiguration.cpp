/*
 * Fills in a boot configuration and answers the questions that depend on more than one switch.
 * `standard` copies its arguments into the fields unchecked; the `should...` methods combine them
 * at each call and store nothing.
 */
#include "Corvessa/BootManager/BootstrapConfiguration.h"

namespace corvessa {

// The switches are neighbouring `bool` parameters, so two swapped arguments still compile; callers
// must keep to this exact order.
BootstrapConfiguration BootstrapConfiguration::standard(VWRConfiguration vwrConfiguration, bool useModuleBundling,
                                                        std::int64_t binaryDataMaxAge, bool captureVelmoraLogs,
                                                        bool disableOfflineImagesInWebView, bool disableBinaryCache,
                                                        bool disableImagePrefetch, bool disableStaticResourceCache,
                                                        bool useStaticResourceProxy,
                                                        bool disableStaticResourcePrefetch) {
    BootstrapConfiguration configuration(std::move(vwrConfiguration));
    configuration.useModuleBundling = useModuleBundling;
    configuration.binaryDataMaxAge = binaryDataMaxAge;
    configuration.captureVelmoraLogs = captureVelmoraLogs;
    configuration.disableOfflineImagesInWebView = disableOfflineImagesInWebView;
    configuration.disableBinaryCache = disableBinaryCache;
    configuration.disableImagePrefetch = disableImagePrefetch;
    configuration.disableStaticResourceCache = disableStaticResourceCache;
    configuration.useStaticResourceProxy = useStaticResourceProxy;
    configuration.disableStaticResourcePrefetch = disableStaticResourcePrefetch;
    return configuration;
}

void BootstrapConfiguration::enableModuleOverride(const std::string& baseDirectory) {
    localModuleLoader = std::make_shared<const LocalModuleLoader>(baseDirectory);
}

// With the cache disabled the answer is false even when the proxy is asked for. A server at v59
// itself passes, since just lower versions are refused.
bool BootstrapConfiguration::shouldUseStaticResourceProxy() const {
    return !disableStaticResourceCache && useStaticResourceProxy &&
           !(vwrConfiguration.apiVersion() < ServerAPIVersion::v59);
}

// Either switch alone stops the prefetch.
bool BootstrapConfiguration::shouldPrefetchStaticResources() const {
    return !disableStaticResourcePrefetch && !disableStaticResourceCache;
}

// Turning off the binary cache also turns off image prefetch, as an image fetched ahead would then
// not be kept.
bool BootstrapConfiguration::shouldDisableImagePrefetch() const { return disableImagePrefetch || disableBinaryCache; }

}  // namespace corvessa
