// The application's handle on location services: asks for location permission, starts and stops the
// monitoring of regions, and reports to its delegate (held weakly) on its callback queue.
//
// As the platform does, a manager reports the current authorisation to its delegate as soon as the
// delegate is set, then every change. Confirmations and refusals of startMonitoring() are reported
// later, never inside the call. Regions are shared by every manager of the process (see
// LocationService), so monitoredRegions() also lists regions that other code registered.
//
// Thread safety: every operation may be called from any thread; delegate calls run on the callback
// queue given at creation (the main queue by default).
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Location/Export.h"
#include "Platform/Location/LocationManagerDelegate.h"
#include "Platform/Location/LocationService.h"

#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::location {

class PLATFORM_LOCATION_EXPORT LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // A manager over `service` (the standard one when absent) reporting on `callbackQueue` (the main
    // queue when absent).
    static std::shared_ptr<LocationManager> make(std::shared_ptr<LocationService> service = nullptr,
                                                 std::shared_ptr<dispatch::DispatchQueue> callbackQueue = nullptr);
    // Whether the device can monitor circular regions.
    static bool isMonitoringAvailableForCircularRegions(const LocationService& service);

    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    std::shared_ptr<LocationManagerDelegate> delegate() const;
    // Sets the delegate and schedules a report of the current authorisation to it.
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);

    bool pausesLocationUpdatesAutomatically() const;
    void setPausesLocationUpdatesAutomatically(bool pauses);
    double desiredAccuracy() const;
    void setDesiredAccuracy(double metres);
    double distanceFilter() const;
    void setDistanceFilter(double metres);

    AuthorizationStatus authorizationStatus() const;
    std::vector<Region> monitoredRegions() const;
    // The last simulated position, when there is one.
    std::optional<std::pair<double, double>> location() const;

    // Shows the permission prompt when the authorisation is not determined; otherwise does nothing.
    void requestWhenInUseAuthorization();
    // Position updates are not simulated beyond moveTo(); these only record the request.
    void requestLocation();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const;

    // Starts monitoring `region` (replacing one with the same identifier) and reports didStartMonitoring,
    // or monitoringDidFail when the radius is not positive and finite, when 20 regions are monitored
    // already, or when monitoring is unavailable.
    void startMonitoring(const Region& region);
    // Stops monitoring the region with the identifier of `region`; nothing is reported.
    void stopMonitoring(const Region& region);

    const std::shared_ptr<LocationService>& service() const { return service_; }

private:
    friend class LocationService;
    struct Token {};

public:
    LocationManager(Token, std::shared_ptr<LocationService> service, std::shared_ptr<dispatch::DispatchQueue> queue);

private:
    // Runs `report` with the delegate on the callback queue, when there is a delegate then.
    void post(std::function<void(LocationManagerDelegate&, LocationManager&)> report);

    std::shared_ptr<LocationService> service_;
    std::shared_ptr<dispatch::DispatchQueue> queue_;
    mutable std::mutex mutex_;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool pausesAutomatically_ = true;
    double desiredAccuracy_ = 100;
    double distanceFilter_ = 0;
    bool updating_ = false;
};

}  // namespace platform::location
