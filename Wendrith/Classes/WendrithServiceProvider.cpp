#include "Wendrith/Classes/WendrithServiceProvider.h"

#include <utility>

namespace wendrith {

WendrithServiceProvider::ServicesById WendrithServiceProvider::servicesById() const {
    std::lock_guard lock(mutex_);
    return servicesById_;
}

void WendrithServiceProvider::setServicesById(ServicesById services) {
    ServicesById released;
    std::lock_guard lock(mutex_);
    released.swap(servicesById_);  // services let go after the lock, so a destructor may use the registry
    servicesById_ = std::move(services);
}

void WendrithServiceProvider::addService(const tessaline::ServiceIdentifier& serviceIdentifier,
                                         std::shared_ptr<tessaline::Service> service) {
    std::shared_ptr<tessaline::Service> replaced;
    std::lock_guard lock(mutex_);
    auto& slot = servicesById_[serviceIdentifier];
    replaced = std::exchange(slot, std::move(service));
}

std::shared_ptr<tessaline::Service> WendrithServiceProvider::getService(
    const tessaline::ServiceIdentifier& identifier) const {
    std::lock_guard lock(mutex_);
    const auto found = servicesById_.find(identifier);
    return found == servicesById_.end() ? nullptr : found->second;
}

std::shared_ptr<tessaline::ServiceProvider> WendrithServiceProvider::getServiceProvider() {
    return shared_from_this();
}

}  // namespace wendrith
