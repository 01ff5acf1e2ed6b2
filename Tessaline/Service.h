// A registry service: an object that the host registers under its type's service identifier so that
// plugins and services of other libraries can find it without linking to it.
//
// Every concrete service type also offers `static ServiceIdentifier serviceIdentifier()`, the key under
// which the host registers its instances (see the ServiceType concept). After registering a service,
// the host calls `configure` once with the platform API made for it.
//
// Thread safety: as the implementation states.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/ServiceIdentifier.h"

#include <concepts>
#include <memory>

namespace tessaline {

class PlatformAPI;

class TESSALINE_EXPORT Service {
public:
    virtual ~Service() = default;

    // Hands the service the platform API the host made for it; called after registration.
    virtual void configure(std::shared_ptr<PlatformAPI> platformAPI) = 0;
};

// A concrete service type: a Service that names its own registry key.
template <class T>
concept ServiceType = std::derived_from<T, Service> && requires {
    { T::serviceIdentifier() } -> std::convertible_to<ServiceIdentifier>;
};

}  // namespace tessaline
