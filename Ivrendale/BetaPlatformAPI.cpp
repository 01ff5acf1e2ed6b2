/*
 * Builds and destroys the extended platform API, passing eight capabilities on to the base and
 * keeping the two primer-related pointers itself.
 */
#include "Ivrendale/BetaPlatformAPI.h"

#include "Ivrendale/PrimerProvider.h"
#include "Ivrendale/PrimingService.h"

#include <utility>

namespace ivrendale {

// The two members are const, so this is the only place they can be set. Each by-value argument is
// moved exactly once, so no parameter is read after it has been emptied.
BetaPlatformAPI::BetaPlatformAPI(tessaline::User user, std::shared_ptr<tessaline::Navigation> navigation,
                                 std::shared_ptr<tessaline::Network> network, std::shared_ptr<tessaline::Cache> cache,
                                 std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                 std::shared_ptr<tessaline::Eventing> eventing,
                                 std::shared_ptr<tessaline::Logger> logger,
                                 std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                                 std::shared_ptr<PrimerProvider> primerProvider,
                                 std::shared_ptr<PrimingService> primingService)
    : tessaline::PlatformAPI(std::move(user), std::move(navigation), std::move(network), std::move(cache),
                             std::move(instrumentation), std::move(eventing), std::move(logger),
                             std::move(serviceProvider)),
      primerProvider_(std::move(primerProvider)),
      primingService_(std::move(primingService)) {}

// Releases the priming service first, then the primer provider, and the base's capabilities last.
BetaPlatformAPI::~BetaPlatformAPI() = default;

}  // namespace ivrendale
