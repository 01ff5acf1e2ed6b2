// The engine of the geofencing plugin: turns geofences into circular regions monitored by the location
// manager after the permission flow, keeps them in the monitored-geofence store, completes each start
// when the platform confirms or refuses its region, and answers region entry and exit with the host's
// event handler or a local notification.
//
// Thread safety: every public operation may be called from any thread. The core's state (in-flight
// starts, permission watchers) lives on its own serial queue: operations and the location manager's
// reports hop onto it, and every callback is called there, exactly once.
#pragma once

#include "Evrander/CumulexPermissionCheck.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Location/LocationManagerDelegate.h"
#include "Zarneth/Export.h"
#include "Zarneth/Geofence.h"
#include "Zarneth/GeofencingServiceFailure.h"
#include "Zarneth/LocationManager.h"
#include "Zarneth/MonitoredGeofences.h"
#include "Zarneth/PermissionManager.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zarneth {

// True when the device can monitor circular regions: the default hardware verifier.
ZARNETH_EXPORT bool checkRegionMonitoringAvailabilityOnHardware();

class ZARNETH_EXPORT GeofencingServiceCore : public platform::location::LocationManagerDelegate,
                                             public std::enable_shared_from_this<GeofencingServiceCore> {
public:
    using StartCallback = std::function<void(std::optional<std::string> id, std::optional<GeofencingServiceFailure>)>;
    using FailureCallback = std::function<void(std::optional<GeofencingServiceFailure>)>;
    using ListCallback = std::function<void(std::vector<std::string> ids, std::optional<GeofencingServiceFailure>)>;
    // (geofence id, message, mode string, app tag)
    using GeofenceEventHandler =
        std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>;

    static constexpr int MAX_GEOFENCE = 20;
    static constexpr const char* kNotificationModeEntry = "CumulexGeofenceNotificationModeEntry";
    static constexpr const char* kNotificationModeExit = "CumulexGeofenceNotificationModeExit";
    static constexpr const char* kGeofenceIdKey = "CumulexGeofenceId";
    static constexpr const char* kNotificationModeKey = "CumulexGeofenceNotificationMode";
    static constexpr const char* kAppTagKey = "CumulexGeofenceAppTag";
    static constexpr const char* kDefaultCategoryIdentifier = "com.quorvane.cumulex.plugin.geofencingservice";

    // A core over `locationManager` that makes itself its delegate. Without a verifier the device's
    // availability is asked; without an event handler, events raise local notifications.
    static std::shared_ptr<GeofencingServiceCore> make(
        std::shared_ptr<LocationManager> locationManager, std::string appTag,
        std::function<bool()> geofenceHardwareAvailabilityVerifier = nullptr,
        GeofenceEventHandler geofenceEventHandler = nullptr);

    GeofencingServiceCore(const GeofencingServiceCore&) = delete;
    GeofencingServiceCore& operator=(const GeofencingServiceCore&) = delete;

    // The host's permission prompt; when set, it is asked instead of the platform's prompt.
    evrander::PermissionCheckFunction hostAppPermCheckFunction() const;
    void setHostAppPermCheckFunction(evrander::PermissionCheckFunction function);

    const std::shared_ptr<LocationManager>& locationManager() const { return locationManager_; }
    // The serial queue the core runs on.
    const std::shared_ptr<platform::dispatch::DispatchQueue>& queue() const { return queue_; }

    // Calls back with the new geofence id once the platform monitors its region, or with the failure:
    // unavailable hardware, a denied or disabled permission, a geofence that could not be stored, the
    // platform's refusal, or a stop of the id before the platform confirmed.
    void startMonitoringGeofence(const Geofence& geofence, StartCallback callback);
    // Succeeds also for an id that is not monitored.
    void stopMonitoringGeofence(const std::string& id, FailureCallback callback);
    // Stops the regions of every geofence this core stored or is starting (not those of other code).
    void stopMonitoringAllGeofences(FailureCallback callback);
    // The ids of the stored geofences, in no particular order; empty with a failure.
    void getMonitoredGeofences(ListCallback callback);

    // The number of starts waiting for the platform's answer (read on the core's queue).
    std::size_t inflightGeofenceRequestCount() const;

    void didChangeAuthorization(platform::location::LocationManager&, platform::location::AuthorizationStatus) override;
    void didEnterRegion(platform::location::LocationManager&, const platform::location::Region&) override;
    void didExitRegion(platform::location::LocationManager&, const platform::location::Region&) override;
    void didStartMonitoring(platform::location::LocationManager&, const platform::location::Region&) override;
    void monitoringDidFail(platform::location::LocationManager&, const std::optional<platform::location::Region>&,
                           const platform::foundation::Error&) override;

private:
    struct Token {};

public:
    GeofencingServiceCore(Token, std::shared_ptr<LocationManager> locationManager, std::string appTag,
                          std::function<bool()> verifier, GeofenceEventHandler handler);

private:
    using Action = std::function<void(std::optional<GeofencingServiceFailure>)>;

    // Runs `block` on the core's queue with the core, unless it is gone.
    void hop(std::function<void(GeofencingServiceCore&)> block);
    // gate, checkPermissionWith, the three actions and handleRegionEvent touch the core's state.
    // REQUIRES: on queue_ (asserted).
    // The hardware check, then the permission step; `action` gets the failure or nothing.
    void gate(Action action);
    void checkPermissionWith(Action action);
    void requestPermission();

    void startAction(const Geofence& geofence, StartCallback callback);
    void stopAction(const std::string& id);
    void stopAllAction();
    // Completes a start that a stop drops before the platform answered.
    static void completeDropped(const std::string& id, const StartCallback& callback);
    void stopRegion(const std::string& id);
    void handleRegionEvent(const platform::location::Region& region, const char* mode);
    void sendLocalNotification(const std::string& title, const std::string& message, const std::string& geofenceId,
                               const std::string& notificationMode);

    std::shared_ptr<LocationManager> locationManager_;
    std::string appTag_;
    std::function<bool()> verifier_;
    GeofenceEventHandler eventHandler_;
    std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    MonitoredGeofences& store_;

    mutable std::mutex hostFunctionMutex_;
    evrander::PermissionCheckFunction hostAppPermCheckFunction_;

    // Touched on queue_ only.
    PermissionManager permissionManager_;
    std::map<std::string, StartCallback> inflightGeofenceRequests_;
};

}  // namespace zarneth
