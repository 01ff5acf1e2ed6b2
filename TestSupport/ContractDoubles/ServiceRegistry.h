// A service registry as the app shell keeps one: services found by their exact identifier. Registering a
// service hands it the platform API made for it (configure), as the shell does.
//
// Thread safety: may be used from any thread; every operation locks the registry's own mutex, and
// configure runs outside it.
#pragma once

#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"
#include "Tessaline/ServiceProvider.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace testsupport {

class ServiceRegistry : public tessaline::ServiceProvider {
public:
    // Registers `service` under `identifier`, replacing an earlier one, without configuring it.
    void add(const tessaline::ServiceIdentifier& identifier, std::shared_ptr<tessaline::Service> service);

    // Registers `service` under its type's identifier, then configures it with `platformAPI`.
    template <tessaline::ServiceType T>
    void registerService(const std::shared_ptr<T>& service, std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
        add(T::serviceIdentifier(), service);
        service->configure(std::move(platformAPI));
    }

    std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) const override;

    // Lets every service go. A configured service holds its platform API, whose service provider is this
    // registry: a fixture that owns both calls this when it ends, so the cycle does not outlive it.
    void removeAll();

private:
    mutable std::mutex mutex_;
    std::unordered_map<tessaline::ServiceIdentifier, std::shared_ptr<tessaline::Service>> services_;
};

}  // namespace testsupport
