// The geofencing core's LocationManager over the platform's location manager: every operation forwards
// to the platform manager of the same name.
//
// Thread safety: as the platform manager: any thread; reports on its callback queue.
#pragma once

#include "Platform/Location/LocationManager.h"
#include "Zarneth/Export.h"
#include "Zarneth/LocationManager.h"

#include <memory>

namespace zarneth {

class ZARNETH_EXPORT PlatformLocationManager : public LocationManager {
public:
    // Over a new platform manager of `service` (the standard one when absent), reporting on `callbackQueue`
    // (the main queue when absent).
    explicit PlatformLocationManager(std::shared_ptr<platform::location::LocationService> service = nullptr,
                                     std::shared_ptr<platform::dispatch::DispatchQueue> callbackQueue = nullptr);
    PlatformLocationManager(const PlatformLocationManager&) = delete;
    PlatformLocationManager& operator=(const PlatformLocationManager&) = delete;

    std::shared_ptr<platform::location::LocationManagerDelegate> delegate() const override;
    void setDelegate(std::weak_ptr<platform::location::LocationManagerDelegate> delegate) override;
    bool pausesLocationUpdatesAutomatically() const override;
    void setPausesLocationUpdatesAutomatically(bool pauses) override;
    double desiredAccuracy() const override;
    void setDesiredAccuracy(double metres) override;
    double distanceFilter() const override;
    void setDistanceFilter(double metres) override;
    std::vector<platform::location::Region> monitoredRegions() const override;
    std::optional<std::pair<double, double>> location() const override;
    void requestLocation() override;
    void requestWhenInUseAuthorization() override;
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;
    void startMonitoring(const platform::location::Region& region) override;
    void stopMonitoring(const platform::location::Region& region) override;

private:
    std::shared_ptr<platform::location::LocationManager> manager_;
};

}  // namespace zarneth
