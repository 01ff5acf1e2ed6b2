// A service registry for tests, standing in for the app shell's: services kept in a map under their
// identifiers, found by an equal identifier (same name, same case, same version).
//
// Thread safety: may be used from any thread; services may be added while others are looked up.
#pragma once

#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"
#include "Tessaline/ServiceProvider.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace testsupport {

class InMemoryServiceRegistry : public tessaline::ServiceProvider {
public:
    // Registers `service` under `identifier`, replacing what was registered there.
    void add(const tessaline::ServiceIdentifier& identifier, std::shared_ptr<tessaline::Service> service);
    std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) const override;

private:
    mutable std::mutex mutex_;
    std::unordered_map<tessaline::ServiceIdentifier, std::shared_ptr<tessaline::Service>> services_;
};

}  // namespace testsupport
