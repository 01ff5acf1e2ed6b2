// Finds registry services by identifier; the app shell implements it over its registry and hands it to
// every plugin and service in their platform API.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>

namespace tessaline {

class TESSALINE_EXPORT ServiceProvider {
public:
    virtual ~ServiceProvider() = default;

    // Returns the very instance registered under an identifier equal to `identifier` (same name, same
    // case, same version); nothing when none is registered under it.
    virtual std::shared_ptr<Service> getService(const ServiceIdentifier& identifier) const = 0;

    // The service registered under `identifier` as a `T`; nothing when none is registered or the one
    // registered is not a `T`.
    template <class T>
    std::shared_ptr<T> service(const ServiceIdentifier& identifier) const {
        return std::dynamic_pointer_cast<T>(getService(identifier));
    }

    // The service registered under the identifier that the service type `T` names.
    template <ServiceType T>
    std::shared_ptr<T> service() const {
        return service<T>(T::serviceIdentifier());
    }
};

}  // namespace tessaline
