// What a location manager reports to its delegate. Every report arrives on the manager's callback
// queue; the defaults ignore the report.
//
// Thread safety: called on the manager's callback queue only.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Location/AuthorizationStatus.h"
#include "Platform/Location/Export.h"
#include "Platform/Location/Region.h"

#include <optional>

namespace platform::location {

class LocationManager;

class PLATFORM_LOCATION_EXPORT LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    virtual void didChangeAuthorization(LocationManager&, AuthorizationStatus) {}
    virtual void didEnterRegion(LocationManager&, const Region&) {}
    virtual void didExitRegion(LocationManager&, const Region&) {}
    virtual void didStartMonitoring(LocationManager&, const Region&) {}
    // `region` is absent when the platform cannot tell which region failed.
    virtual void monitoringDidFail(LocationManager&, const std::optional<Region>&, const foundation::Error&) {}
};

}  // namespace platform::location
