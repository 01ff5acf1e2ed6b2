// The debug plugin: no router or navigation of its own. Creating it checks for the runtime service manager
// and the platform capabilities, then registers a DebugViewProvider with the view-provider registry
// ("RVLViewProviderService", 1), so layouts can show the cache lifetime, clear-caches, network monitor and
// page reference screens. Without that registry the plugin exists without its screens.
//
// Thread safety: created on the main thread by the app shell.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/DebugPlugin/DeveloperPluginRequirements.h"
#include "Tessaline/Plugin.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaline {
class ServiceProvider;
}

namespace tarvelle {

class TARVELLE_EXPORT DebugPlugin final : public tessaline::Plugin {
public:
    // The creation failure; its description is the localized "Gallowin not acquired." or "Missing required API".
    class TARVELLE_EXPORT Errors : public platform::foundation::Error {
    public:
        explicit Errors(DeveloperPluginFailure value) : value(value) {}
        std::string description() const override;
        const DeveloperPluginFailure value;
    };

    static std::string name() { return "DebugPlugin"; }
    static constexpr const char* type = "native__debug";

    // Throws Errors (see DeveloperPluginRequirements.h). `resetWithoutReload` is what the clear-caches
    // screen starts.
    explicit DebugPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                         std::function<void()> resetWithoutReload = {});

    const std::shared_ptr<tessaline::PlatformAPI> api;
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider;
};

}  // namespace tarvelle
