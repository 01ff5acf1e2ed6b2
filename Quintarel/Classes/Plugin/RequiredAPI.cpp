/*
 * Collects the platform parts into a temporary `Checked`, throwing at the first one that is null,
 * and then moves them into the public struct. Because the public constructor delegates with a
 * finished `Checked`, no RequiredAPI exists with a part missing. The order of the checks comes
 * from the field order of `Checked`, as later fields are obtained through earlier ones.
 */
#include "Quintarel/Classes/Plugin/RequiredAPI.h"

#include "Ivrendale/BetaPlatformAPI.h"
#include "Kestrimo/Service/UEMProviding.h"
#include "Quintarel/Classes/Plugin/PlatformErrors.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"
#include "Venhallow/FeatureFlagManager.h"

namespace quintarel {

namespace {

// Passes a pointer through unchanged or throws, so each check can sit directly in an initializer.
template <class T>
std::shared_ptr<T> required(std::shared_ptr<T> part) {
    if (!part) throw PlatformErrors::apisRequired();
    return part;
}

}  // namespace

// Members are initialized in the order they are declared here, whatever the initializer list says.
// Moving a field therefore changes which check runs first, and can make an initializer read a
// pointer that is not set yet.
struct RequiredAPI::Checked {
    // Must stay first: the capabilities below are read through it. The dynamic cast gives null
    // both for a null platform API and for one that is not a BetaPlatformAPI, so both end in the
    // same exception.
    std::shared_ptr<const ivrendale::BetaPlatformAPI> api;
    std::shared_ptr<ivrendale::PrimingService> primingService;
    std::shared_ptr<ivrendale::PrimerProvider> primerProvider;
    std::shared_ptr<tessaline::Network> network;
    std::shared_ptr<tessaline::Cache> cache;
    std::shared_ptr<tessaline::Instrumentation> instrumentation;
    std::shared_ptr<tessaline::Navigation> navigation;
    // Must come before the layout provider, feature flag manager and primer, which are looked up
    // in it.
    std::shared_ptr<tessaline::ServiceProvider> services;
    std::shared_ptr<kestrimo::UEMProviding> uemProvider;
    std::shared_ptr<tessaline::Logger> logger;
    std::shared_ptr<venhallow::FeatureFlagManager> featureFlagManager;
    std::shared_ptr<QuintarelPrimer> quintarelPrimer;

    // Each step in the order the checks are made.
    explicit Checked(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI)
        : api(required(std::dynamic_pointer_cast<const ivrendale::BetaPlatformAPI>(platformAPI))),
          primingService(required(api->primingService())),
          primerProvider(required(api->primerProvider())),
          network(required(api->network())),
          cache(required(api->cache())),
          instrumentation(required(api->instrumentation())),
          navigation(required(api->navigation())),
          services(required(api->serviceProvider())),
          uemProvider(required(services->service<kestrimo::UEMProviding>({"UEMProviderService", 1}))),
          logger(required(api->logger())),
          featureFlagManager(required(services->service<venhallow::FeatureFlagManager>(
              venhallow::FeatureFlagManager::serviceIdentifier()))),
          quintarelPrimer(required(services->service<QuintarelPrimer>(QuintarelPrimer::serviceIdentifier()))) {}
};

// The temporary is complete before the private constructor starts, so a failed check throws before
// any field here is made.
RequiredAPI::RequiredAPI(const std::shared_ptr<tessaline::PlatformAPI>& api) : RequiredAPI(Checked(api)) {}

// Moves the checked pointers over; `checked.api` is not moved, because `user` is still read from
// it. The beta API pointer itself is not kept afterwards.
RequiredAPI::RequiredAPI(Checked checked)
    : network(std::move(checked.network)),
      cache(std::move(checked.cache)),
      instrumentation(std::move(checked.instrumentation)),
      navigation(std::move(checked.navigation)),
      user(checked.api->user()),
      logger(std::move(checked.logger)),
      services(std::move(checked.services)),
      uemProvider(std::move(checked.uemProvider)),
      primingService(std::move(checked.primingService)),
      primerProvider(std::move(checked.primerProvider)),
      featureFlagManager(std::move(checked.featureFlagManager)),
      quintarelPrimer(std::move(checked.quintarelPrimer)) {}

}  // namespace quintarel
