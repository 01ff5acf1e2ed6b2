// The shell's service registry: every platform API the shell makes carries it as its service provider,
// so plugins and services find each other's services by identifier. It is also the services manager
// the tab bar and the per-tab navigation controllers are given (it hands out itself).
//
// Lookup is exact: an entry is found only under an identifier with the same name and version.
//
// Thread safety: any thread; the entries are guarded by a mutex. Services are registered on the main
// thread during start-up.
#pragma once

#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"
#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Export.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace wendrith {

class WENDRITH_EXPORT WendrithServiceProvider : public tessaline::ServiceProvider,
                                                public ServicesManaging,
                                                public std::enable_shared_from_this<WendrithServiceProvider> {
public:
    using ServicesById = std::unordered_map<tessaline::ServiceIdentifier, std::shared_ptr<tessaline::Service>>;

    WendrithServiceProvider() = default;
    WendrithServiceProvider(const WendrithServiceProvider&) = delete;
    WendrithServiceProvider& operator=(const WendrithServiceProvider&) = delete;

    ServicesById servicesById() const;
    void setServicesById(ServicesById services);
    // Stores `service` under `serviceIdentifier`, replacing the entry of an equal identifier.
    void addService(const tessaline::ServiceIdentifier& serviceIdentifier, std::shared_ptr<tessaline::Service> service);

    // The entry under an equal identifier; none otherwise (no fallback to another version).
    std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) const override;
    // The registry itself.
    std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() override;

private:
    mutable std::mutex mutex_;
    ServicesById servicesById_;
};

}  // namespace wendrith
