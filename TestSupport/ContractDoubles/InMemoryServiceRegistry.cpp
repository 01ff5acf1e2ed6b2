/*
 * Maps identifiers to shared services under a mutex, so adding and looking up may happen on
 * different threads.
 */
#include "TestSupport/ContractDoubles/InMemoryServiceRegistry.h"

#include <utility>

namespace testsupport {

void InMemoryServiceRegistry::add(const tessaline::ServiceIdentifier& identifier,
                                  std::shared_ptr<tessaline::Service> service) {
    std::lock_guard lock(mutex_);
    // A second service under the same identifier replaces the first.
    services_.insert_or_assign(identifier, std::move(service));
}

std::shared_ptr<tessaline::Service> InMemoryServiceRegistry::getService(
    const tessaline::ServiceIdentifier& identifier) const {
    std::lock_guard lock(mutex_);
    const auto it = services_.find(identifier);
    // The caller shares ownership, so a service replaced later stays alive while held.
    return it == services_.end() ? nullptr : it->second;
}

}  // namespace testsupport
