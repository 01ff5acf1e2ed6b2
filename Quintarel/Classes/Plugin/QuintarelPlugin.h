// The offline plugin: brings the offline record screens into the application. At creation it checks
// that the registry holds the services the offline screens rely on, makes the one primer view model the
// offline components share and registers the offline view provider with the view-provider registry; it
// offers its navigation (the offline pages) and its router (the offline home) to the app shell, each
// made at its first use.
//
// Creation throws PlatformErrors::servicesRequired() when the platform API has no service provider or
// a service is missing or of another kind, checked in this order: ("GallowinManager", 1) runtime
// services, ("Orvessel", 1), ("Hestrand", 1), ("UEMProviderService", 1), ("RVLViewProviderService", 1)
// as the view-provider registry, the feature flag manager, ("QuintarelPrimer", 1) as the primer. Nothing
// is then registered and no view model is made.
//
// Thread safety: created and asked for its roles on the main thread.
#pragma once

#include "Quintarel/Export.h"
#include "Tessaline/Plugin.h"

#include <memory>
#include <optional>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT QuintarelPlugin final : public tessaline::Plugin {
public:
    static std::string name() { return "Quintarel"; }

    explicit QuintarelPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    // The same QuintarelPluginNavigation on every call (made over the plugin's platform API at the
    // first), until one is set.
    std::shared_ptr<tessaline::PluginNavigation> navigation() const override;
    void setNavigation(std::shared_ptr<tessaline::PluginNavigation> navigation);
    // The same for the QuintarelPluginRouter.
    std::shared_ptr<tessaline::PluginRouter> router() const override;
    void setRouter(std::shared_ptr<tessaline::PluginRouter> router);

    const std::shared_ptr<tessaline::PlatformAPI>& api() const { return api_; }

private:
    const std::shared_ptr<tessaline::PlatformAPI> api_;
    mutable std::optional<std::shared_ptr<tessaline::PluginNavigation>> navigation_;
    mutable std::optional<std::shared_ptr<tessaline::PluginRouter>> router_;
};

}  // namespace quintarel
