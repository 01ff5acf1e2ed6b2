/*
 * Tests the requirements in a fixed order and stops at the first gap, so a platform API lacking
 * both the service manager and a cache reports missingService.
 */
#include "Tarvelle/Sources/DebugPlugin/DeveloperPluginRequirements.h"

#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace tarvelle {

const char* developerPluginFailureKey(DeveloperPluginFailure failure) {
    return failure == DeveloperPluginFailure::missingService ? "Gallowin not acquired." : "Missing required API";
}

std::optional<DeveloperPluginFailure> developerPluginFailure(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    // A null platform API becomes a null registry and returns missingService just below, which is
    // why the later checks can dereference `platformAPI`.
    const auto registry = platformAPI ? platformAPI->serviceProvider() : nullptr;
    if (!registry ||
        !registry->service<gallowin::GallowinRequesting>(tessaline::ServiceIdentifier("GallowinManager", 1))) {
        return DeveloperPluginFailure::missingService;
    }
    if (!platformAPI->navigation() || !platformAPI->network() || !platformAPI->cache()) {
        return DeveloperPluginFailure::missingRequiredApi;
    }
    return std::nullopt;
}

}  // namespace tarvelle
