// The part of the platform's location manager that the geofencing core drives, so that any object
// offering these operations can stand in for it. PlatformLocationManager forwards to the platform's.
//
// Thread safety: implementations accept calls from any thread; they report to the delegate (held
// weakly) on their own callback queue.
#pragma once

#include "Platform/Location/LocationManagerDelegate.h"
#include "Platform/Location/Region.h"
#include "Zarneth/Export.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zarneth {

class ZARNETH_EXPORT LocationManager {
public:
    virtual ~LocationManager() = default;

    virtual std::shared_ptr<platform::location::LocationManagerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<platform::location::LocationManagerDelegate> delegate) = 0;
    virtual bool pausesLocationUpdatesAutomatically() const = 0;
    virtual void setPausesLocationUpdatesAutomatically(bool pauses) = 0;
    virtual double desiredAccuracy() const = 0;
    virtual void setDesiredAccuracy(double metres) = 0;
    virtual double distanceFilter() const = 0;
    virtual void setDistanceFilter(double metres) = 0;
    // Every region the application monitors, whoever registered it.
    virtual std::vector<platform::location::Region> monitoredRegions() const = 0;
    virtual std::optional<std::pair<double, double>> location() const = 0;
    virtual void requestLocation() = 0;
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
    virtual void startMonitoring(const platform::location::Region& region) = 0;
    virtual void stopMonitoring(const platform::location::Region& region) = 0;
};

}  // namespace zarneth
