// Makes platform APIs for the shell: one for the shell itself ("Wendrith") and one for every plugin and
// registry service ("Wendrith-" followed by its name). The shell takes over each API's user, network,
// cache, instrumentation, eventing and logger.
//
// Thread safety: called on the main thread.
#pragma once

#include "Wendrith/Export.h"

#include <memory>
#include <string>

namespace tessaline {
class PlatformAPI;
class ServiceProvider;
}  // namespace tessaline

namespace wendrith {

class WENDRITH_EXPORT WendrithPlatformAPIFactory {
public:
    virtual ~WendrithPlatformAPIFactory() = default;

    // A new platform API for `pluginName`; never fails.
    virtual std::shared_ptr<tessaline::PlatformAPI> generate(
        const std::string& pluginName, std::shared_ptr<tessaline::ServiceProvider> serviceProvider) = 0;
};

}  // namespace wendrith
