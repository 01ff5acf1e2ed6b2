/*
 * Checks the platform's requirements while the plugin is being constructed, then registers the
 * view provider through the platform's service provider.
 */
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlPlugin.h"

#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlViewProvider.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace tarvelle {

namespace {

std::shared_ptr<tessaline::PlatformAPI> checkedDraftControlPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    // Throwing from the initializer list stops construction before serviceProvider is read from
    // api. This needs api to stay declared before serviceProvider in the class, as members are
    // initialized in declaration order.
    if (const auto failure = developerPluginFailure(platformAPI)) throw DraftControlPlugin::Errors(*failure);
    return platformAPI;
}

}  // namespace

std::string DraftControlPlugin::Errors::description() const { return localized(developerPluginFailureKey(value)); }

DraftControlPlugin::DraftControlPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : api(checkedDraftControlPlatformAPI(std::move(platformAPI))), serviceProvider(api->serviceProvider()) {
    // A missing registry is no failure: nothing is registered and construction still succeeds.
    if (auto registry = serviceProvider->service<ravensel::ViewProviderService>(
            ravensel::ViewProviderService::serviceIdentifier())) {
        registry->registerProvider(std::make_shared<DraftControlViewProvider>());
    }
}

}  // namespace tarvelle
