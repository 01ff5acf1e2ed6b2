/*
 * Fills the host bundle by moving the user and the seven capability pointers into const members.
 * Empty pointers are stored unchecked, so a capability the host lacks surfaces only when a caller
 * reads its accessor.
 */
#include "Tessaline/PlatformAPI.h"

#include "Tessaline/Cache.h"
#include "Tessaline/Eventing.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/Network.h"
#include "Tessaline/ServiceProvider.h"

#include <utility>

namespace tessaline {

PlatformAPI::PlatformAPI(User user, std::shared_ptr<Navigation> navigation, std::shared_ptr<Network> network,
                         std::shared_ptr<Cache> cache, std::shared_ptr<Instrumentation> instrumentation,
                         std::shared_ptr<Eventing> eventing, std::shared_ptr<Logger> logger,
                         std::shared_ptr<ServiceProvider> serviceProvider)
    : user_(std::move(user)),
      navigation_(std::move(navigation)),
      network_(std::move(network)),
      cache_(std::move(cache)),
      instrumentation_(std::move(instrumentation)),
      eventing_(std::move(eventing)),
      logger_(std::move(logger)),
      serviceProvider_(std::move(serviceProvider)) {}

// Virtual, so deleting a subclass through this type runs the subclass's destructor too. A
// capability outlives the bundle while others still share it.
PlatformAPI::~PlatformAPI() = default;

}  // namespace tessaline
