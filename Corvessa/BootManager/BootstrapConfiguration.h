// The switches of one boot manager: which application to fetch (VWRConfiguration), module bundling, the
// binary cache's default age and switches, console log capture, the page's offline images, the static
// resource cache, proxy and prefetch, and an optional development override of module code.
//
// Built only by `standard`, which takes every switch; nothing changes it afterwards except
// `enableModuleOverride`, which must be called before the configuration is handed to the manager.
//
// Thread safety: a plain value; the module loader it may hold is immutable.
#pragma once

#include "Corvessa/Bootstrap/VWRConfiguration.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/LocalModuleLoader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT BootstrapConfiguration {
public:
    static BootstrapConfiguration standard(VWRConfiguration vwrConfiguration, bool useModuleBundling,
                                           std::int64_t binaryDataMaxAge, bool captureVelmoraLogs,
                                           bool disableOfflineImagesInWebView, bool disableBinaryCache,
                                           bool disableImagePrefetch, bool disableStaticResourceCache,
                                           bool useStaticResourceProxy, bool disableStaticResourcePrefetch);

    // Serves module code from the files of `baseDirectory` (listed once, now), replacing an earlier loader.
    void enableModuleOverride(const std::string& baseDirectory);

    // The local static-resource server is wanted: the static resource cache is on, the proxy is asked for
    // and the server's API version is v59 or later (tested in that order).
    bool shouldUseStaticResourceProxy() const;
    // Neither static-resource prefetch nor the static resource cache is turned off.
    bool shouldPrefetchStaticResources() const;
    // Image prefetch or the binary cache is turned off.
    bool shouldDisableImagePrefetch() const;

    VWRConfiguration vwrConfiguration;
    bool useModuleBundling = false;
    std::int64_t binaryDataMaxAge = 0;  // seconds
    bool captureVelmoraLogs = false;
    bool disableOfflineImagesInWebView = false;
    bool disableBinaryCache = false;
    bool disableImagePrefetch = false;
    bool disableStaticResourceCache = false;
    bool useStaticResourceProxy = false;
    bool disableStaticResourcePrefetch = false;
    std::shared_ptr<const LocalModuleLoader> localModuleLoader;

private:
    explicit BootstrapConfiguration(VWRConfiguration configuration) : vwrConfiguration(std::move(configuration)) {}
};

}  // namespace corvessa
