// The bundle through which a plugin or registry service reaches its host: the signed-in user and seven
// optional capabilities. An empty capability is one the host does not offer; callers check for it.
//
// The bundle shares ownership of the capabilities it is given and never changes after construction. A
// subclass (the beta platform API) adds fields; it cannot change what these accessors return.
//
// Thread safety: immutable, so it may be shared and read from any thread. Each capability has the
// threading of its own implementation.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/User.h"

#include <memory>

namespace tessaline {

class Cache;
class Eventing;
class Instrumentation;
class Logger;
class Navigation;
class Network;
class ServiceProvider;

class TESSALINE_EXPORT PlatformAPI {
public:
    // Every argument is given explicitly; pass an empty pointer for a capability the host does not offer.
    PlatformAPI(User user, std::shared_ptr<Navigation> navigation, std::shared_ptr<Network> network,
                std::shared_ptr<Cache> cache, std::shared_ptr<Instrumentation> instrumentation,
                std::shared_ptr<Eventing> eventing, std::shared_ptr<Logger> logger,
                std::shared_ptr<ServiceProvider> serviceProvider);
    virtual ~PlatformAPI();

    PlatformAPI(const PlatformAPI&) = delete;
    PlatformAPI& operator=(const PlatformAPI&) = delete;

    const User& user() const { return user_; }
    const std::shared_ptr<Navigation>& navigation() const { return navigation_; }
    const std::shared_ptr<Network>& network() const { return network_; }
    const std::shared_ptr<Cache>& cache() const { return cache_; }
    const std::shared_ptr<Instrumentation>& instrumentation() const { return instrumentation_; }
    const std::shared_ptr<Eventing>& eventing() const { return eventing_; }
    const std::shared_ptr<Logger>& logger() const { return logger_; }
    const std::shared_ptr<ServiceProvider>& serviceProvider() const { return serviceProvider_; }

private:
    const User user_;
    const std::shared_ptr<Navigation> navigation_;
    const std::shared_ptr<Network> network_;
    const std::shared_ptr<Cache> cache_;
    const std::shared_ptr<Instrumentation> instrumentation_;
    const std::shared_ptr<Eventing> eventing_;
    const std::shared_ptr<Logger> logger_;
    const std::shared_ptr<ServiceProvider> serviceProvider_;
};

}  // namespace tessaline
