/*
 * Validates the platform API and then registers the record browsing view provider. The check runs
 * while the members are initialized, so a failure throws before anything is registered. A missing
 * service provider or registry only skips the registration.
 */
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsPlugin.h"

#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsViewProvider.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace tarvelle {

namespace {

// The platform API, checked for the three capabilities the plugin needs.
std::shared_ptr<tessaline::PlatformAPI> checkedPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    // The null test comes first because the others dereference the pointer.
    if (!platformAPI || !platformAPI->navigation() || !platformAPI->network() || !platformAPI->cache()) {
        throw KObjectsPlugin::Errors();
    }
    return platformAPI;
}

}  // namespace

std::string KObjectsPlugin::Errors::description() const { return localized("Missing required API"); }

// The member order matters: api is declared first, so it is checked and set before serviceProvider
// is read through it.
KObjectsPlugin::KObjectsPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : api(checkedPlatformAPI(std::move(platformAPI))), serviceProvider(api->serviceProvider()) {
    if (!serviceProvider) return;
    if (auto registry = serviceProvider->service<ravensel::ViewProviderService>(
            ravensel::ViewProviderService::serviceIdentifier())) {
        registry->registerProvider(std::make_shared<KObjectsViewProvider>());
    }
}

}  // namespace tarvelle
