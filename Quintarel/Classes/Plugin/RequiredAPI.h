// What the offline components need of their platform API, checked once and then held without gaps:
// seven capabilities of the platform API, the beta API's priming service and primer provider, and the
// registry's layout provider, feature flag manager and offline primer.
//
// Thread safety: immutable once made; the parts have their own contracts.
#pragma once

#include "Quintarel/Export.h"
#include "Tessaline/User.h"

#include <memory>

namespace ivrendale {
class PrimerProvider;
class PrimingService;
}  // namespace ivrendale
namespace kestrimo {
class UEMProviding;
}
namespace tessaline {
class Cache;
class Instrumentation;
class Logger;
class Navigation;
class Network;
class PlatformAPI;
class ServiceProvider;
}  // namespace tessaline
namespace venhallow {
class FeatureFlagManager;
}

namespace quintarel {

class QuintarelPrimer;

struct QUINTAREL_EXPORT RequiredAPI {
    // Checks, in this order, and throws PlatformErrors::apisRequired() at the first failure: `api` is a
    // BetaPlatformAPI; its priming service, then its primer provider; its network, cache,
    // instrumentation, navigation and service provider; the registry's ("UEMProviderService", 1) as a
    // layout provider; the logger; the feature flag manager; ("QuintarelPrimer", 1) as the primer.
    explicit RequiredAPI(const std::shared_ptr<tessaline::PlatformAPI>& api);

    std::shared_ptr<tessaline::Network> network;
    std::shared_ptr<tessaline::Cache> cache;
    std::shared_ptr<tessaline::Instrumentation> instrumentation;
    std::shared_ptr<tessaline::Navigation> navigation;
    tessaline::User user;
    std::shared_ptr<tessaline::Logger> logger;
    std::shared_ptr<tessaline::ServiceProvider> services;
    std::shared_ptr<kestrimo::UEMProviding> uemProvider;
    std::shared_ptr<ivrendale::PrimingService> primingService;
    std::shared_ptr<ivrendale::PrimerProvider> primerProvider;
    std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager;
    std::shared_ptr<QuintarelPrimer> quintarelPrimer;

private:
    struct Checked;
    explicit RequiredAPI(Checked checked);
};

}  // namespace quintarel
