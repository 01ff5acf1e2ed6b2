/*
 * Keeps shared ownership of services in a map under one mutex; a lookup that finds nothing returns
 * null.
 */
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

namespace testsupport {

void ServiceRegistry::add(const tessaline::ServiceIdentifier& identifier, std::shared_ptr<tessaline::Service> service) {
    std::lock_guard lock(mutex_);
    services_.insert_or_assign(identifier, std::move(service));
}

std::shared_ptr<tessaline::Service> ServiceRegistry::getService(const tessaline::ServiceIdentifier& identifier) const {
    std::lock_guard lock(mutex_);
    const auto found = services_.find(identifier);
    return found == services_.end() ? nullptr : found->second;
}

void ServiceRegistry::removeAll() {
    // Declared outside the locked block so that services are destroyed after unlocking; a
    // destructor that calls back into the registry would otherwise deadlock.
    decltype(services_) released;
    {
        std::lock_guard lock(mutex_);
        released.swap(services_);
    }
}

}  // namespace testsupport
