/*
 * Creation is gated on the requirement check, which runs while the members are being initialised:
 * a failed check throws before anything is registered. Once it passes, the constructor gives the
 * registry one DebugViewProvider carrying the reset callback.
 */
#include "Tarvelle/Sources/DebugPlugin/DebugPlugin.h"

#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tarvelle/Sources/DebugPlugin/DebugViewProvider.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace tarvelle {

namespace {

std::shared_ptr<tessaline::PlatformAPI> checkedDebugPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    if (const auto failure = developerPluginFailure(platformAPI)) throw DebugPlugin::Errors(*failure);
    return platformAPI;
}

}  // namespace

std::string DebugPlugin::Errors::description() const { return localized(developerPluginFailureKey(value)); }

// The check runs first and rejects a null platform API, so `api->serviceProvider()` can
// dereference it. This relies on `api` being declared before `serviceProvider` in the class.
DebugPlugin::DebugPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::function<void()> resetWithoutReload)
    : api(checkedDebugPlatformAPI(std::move(platformAPI))), serviceProvider(api->serviceProvider()) {
    if (auto registry = serviceProvider->service<ravensel::ViewProviderService>(
            ravensel::ViewProviderService::serviceIdentifier())) {
        registry->registerProvider(std::make_shared<DebugViewProvider>(std::move(resetWithoutReload)));
    }
}

}  // namespace tarvelle
