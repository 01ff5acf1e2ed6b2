/*
 * Checks the service registry, then registers one view provider built over a primer view model,
 * and hands out the navigation and router roles on request. The constructor does all the checking
 * before it creates or registers anything, so an exception leaves the view registry as it was. The
 * two roles are made lazily over the same platform API and are kept for later calls unless a
 * setter has replaced them.
 */
#include "Quintarel/Classes/Plugin/QuintarelPlugin.h"

#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Hestrand/Classes/Services/HestrandServicing.h"
#include "Orvessel/Classes/OrvesselProviding.h"
#include "Quintarel/Classes/Plugin/PlatformErrors.h"
#include "Quintarel/Classes/Plugin/QuintarelPluginNavigation.h"
#include "Quintarel/Classes/Plugin/QuintarelPluginRouter.h"
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Classes/Presentation/Providers/PackletViewProvider.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"
#include "Venhallow/FeatureFlagManager.h"

namespace quintarel {

namespace {

template <class T>
std::shared_ptr<T> requiredService(const tessaline::ServiceProvider& services, const tessaline::ServiceIdentifier& id) {
    // A null result is the one sign of failure here, and it becomes the exception, so callers can
    // use the returned pointer without a test.
    auto service = services.service<T>(id);
    if (!service) throw PlatformErrors::servicesRequired();
    return service;
}

// The registry's view-provider service and primer, after every required service has been found.
std::pair<std::shared_ptr<ravensel::ViewProviderService>, std::shared_ptr<QuintarelPrimer>> checkedServices(
    const std::shared_ptr<tessaline::PlatformAPI>& api) {
    // A null platform API is treated like one without a service provider.
    const auto services = api ? api->serviceProvider() : nullptr;
    if (!services) throw PlatformErrors::servicesRequired();
    // Most results are dropped: these lookups only prove that the service is there. Just the view
    // registry and the primer are returned.
    requiredService<gallowin::GallowinRequesting>(*services, {"GallowinManager", 1});
    requiredService<orvessel::OrvesselProviding>(*services, {"Orvessel", 1});
    requiredService<hestrand::HestrandServicing>(*services, {"Hestrand", 1});
    // Asked for as a plain tessaline::Service, so the layout-provider type is not checked here;
    // RequiredAPI asks for the same identifier as kestrimo::UEMProviding.
    requiredService<tessaline::Service>(*services, {"UEMProviderService", 1});
    auto views = requiredService<ravensel::ViewProviderService>(*services, {"RVLViewProviderService", 1});
    requiredService<tessaline::Service>(*services, venhallow::FeatureFlagManager::serviceIdentifier());
    auto primer = requiredService<QuintarelPrimer>(*services, QuintarelPrimer::serviceIdentifier());
    return {std::move(views), std::move(primer)};
}

}  // namespace

QuintarelPlugin::QuintarelPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI) : api_(std::move(platformAPI)) {
    auto [views, primer] = checkedServices(api_);
    views->registerProvider(std::make_shared<PackletViewProvider>(PrimerViewModel::make(primer)));
}

std::shared_ptr<tessaline::PluginNavigation> QuintarelPlugin::navigation() const {
    // The optional tells "not made yet" from "set to null": after setNavigation(nullptr) this
    // returns null and does not make the default.
    if (!navigation_) navigation_ = std::make_shared<QuintarelPluginNavigation>(api_);
    return *navigation_;
}

void QuintarelPlugin::setNavigation(std::shared_ptr<tessaline::PluginNavigation> navigation) {
    navigation_ = std::move(navigation);
}

std::shared_ptr<tessaline::PluginRouter> QuintarelPlugin::router() const {
    // As with the navigation, a router set to null counts as set and is returned as null.
    if (!router_) router_ = std::make_shared<QuintarelPluginRouter>(api_);
    return *router_;
}

void QuintarelPlugin::setRouter(std::shared_ptr<tessaline::PluginRouter> router) { router_ = std::move(router); }

}  // namespace quintarel
