// The geofencing bridge plugin: web content starts, stops and lists geofences under the namespace
// "geofencingService". Every call reports a task start and exactly one task end to the logger, asks
// the host's enablement check, validates a geofence to start, hands the host's permission prompt to the
// core and then runs the core's operation; results and failures are logged and passed back.
//
// Thread safety: the methods may be called from any thread (the bridge calls them on its script
// context's queue, which the enablement check blocks for at most its time-out); callbacks arrive on
// the core's queue.
#pragma once

#include "Evrander/CumulexNativeService.h"
#include "Outside/Cumulex/Plugin.h"
#include "Zarneth/Export.h"
#include "Zarneth/GeofencingServiceCore.h"
#include "Zarneth/GeofencingServiceInterface.h"

#include <memory>
#include <optional>
#include <string>

namespace zarneth {

class ZARNETH_EXPORT GeofencingService : public evrander::CumulexNativeService,
                                         public GeofencingServiceInterface,
                                         public outside::cumulex::Plugin,
                                         public std::enable_shared_from_this<GeofencingService> {
public:
    static constexpr const char* CUMULEX_GEOFENCE_NOTIFICATION_MODE = "CumulexGeofenceNotificationMode";
    static constexpr const char* CUMULEX_GEOFENCE_NOTIFICATION_MODE_ENTRY = "CumulexGeofenceNotificationModeEntry";
    static constexpr const char* CUMULEX_GEOFENCE_NOTIFICATION_MODE_EXIT = "CumulexGeofenceNotificationModeExit";
    static constexpr const char* CUMULEX_GEOFENCE_APP_TAG = "CumulexGeofenceAppTag";
    static constexpr const char* CUMULEX_GEOFENCE_ID = "CumulexGeofenceId";
    static constexpr const char* GEOFENCE_FEATURE_NAME = "Geofence";
    static constexpr const char* START_MONITORING_GEOFENCE_TASK_NAME = "StartMonitoringGeofence";
    static constexpr const char* STOP_MONITORING_GEOFENCE_TASK_NAME = "StopMonitoringGeofence";
    static constexpr const char* STOP_MONITORING_ALL_GEOFENCES_TASK_NAME = "StopMonitoringAllGeofences";
    static constexpr const char* GET_MONITORED_GEOFENCES_TASK_NAME = "GetMonitoredGeofences";

    GeofencingService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate,
                      std::shared_ptr<GeofencingServiceCore> geofencingServiceCore);

    std::string pluginId() const override;
    std::string pluginVersion() const override;
    std::string pluginNamespace() const override;

    // Binds "startMonitoringGeofence", "stopMonitoringGeofence", "stopMonitoringAllGeofences" and
    // "getMonitoredGeofences"; each bound method holds the plugin.
    // REQUIRES: the plugin is owned by a std::shared_ptr.
    void bind(outside::cumulex::Binder& binder) override;

    void startMonitoringGeofence(const Geofence& geofence, StartCallback callback) override;
    void stopMonitoringGeofence(const std::string& id, FailureCallback callback) override;
    void stopMonitoringAllGeofences(FailureCallback callback) override;
    void getMonitoredGeofences(ListCallback callback) override;

    // The first failing check of a geofence to start: 20 or more monitored regions, then the latitude,
    // then the longitude (bounds included, NaN refused); nothing when it may be started.
    std::optional<GeofencingServiceFailure> validateGeofenceForMonitoring(const Geofence& geofence) const;

private:
    // Reports the task start and asks the enablement check; the failure when not enabled.
    std::optional<GeofencingServiceFailure> beginTask(const std::string& taskName) const;
    void fail(const std::string& taskName, const std::string& prefix, const GeofencingServiceFailure& failure) const;
    platform::foundation::JSON regionCount() const;

    std::shared_ptr<GeofencingServiceCore> core_;
};

}  // namespace zarneth
