// The draft-control plugin: no router or navigation of its own. Creating it checks for the runtime service
// manager and the platform capabilities, then registers a DraftControlViewProvider with the view-provider
// registry ("RVLViewProviderService", 1), so layouts can show the draft queue controls, drafts list and
// rebootstrap screens. Without that registry the plugin exists without its screens.
//
// Thread safety: created on the main thread by the app shell.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/DebugPlugin/DeveloperPluginRequirements.h"
#include "Tessaline/Plugin.h"

#include <memory>
#include <string>

namespace tessaline {
class ServiceProvider;
}

namespace tarvelle {

class TARVELLE_EXPORT DraftControlPlugin final : public tessaline::Plugin {
public:
    // The creation failure; its description is the localized "Gallowin not acquired." or "Missing required API".
    class TARVELLE_EXPORT Errors : public platform::foundation::Error {
    public:
        explicit Errors(DeveloperPluginFailure value) : value(value) {}
        std::string description() const override;
        const DeveloperPluginFailure value;
    };

    static std::string name() { return "DraftControlPlugin"; }
    static constexpr const char* type = "native__draftcontrol";

    // Throws Errors (see DeveloperPluginRequirements.h).
    explicit DraftControlPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    const std::shared_ptr<tessaline::PlatformAPI> api;
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider;
};

}  // namespace tarvelle
