/*
 * Exposes four geofence operations to web content and wraps each in the same logged task. A call
 * reports its start and asks whether the service is enabled, then gives the core the host's
 * permission check and starts the core's operation. The core's answer is logged, the task is ended
 * and only then is the caller's callback run. A refusal or failure takes the shared fail() path
 * instead, so a task gets one end on either route.
 */
#include "Zarneth/GeofencingService.h"

#include "Evrander/CumulexLoggerUtils.h"
#include "Outside/Cumulex/MultiCallback.h"
#include "Platform/Foundation/JSON.h"

namespace zarneth {

namespace {

using evrander::CumulexLoggerUtils;
using evrander::CumulexLogLevel;
using outside::cumulex::Callback;
using outside::cumulex::MultiCallback;
using platform::foundation::JSON;

// The prefixes end in a separator because fail() appends the failure's description directly.
constexpr const char* kStartPrefix = "Failed to start monitoring geofence - ";
constexpr const char* kStopPrefix = "Failed to stop monitoring geofence - ";
constexpr const char* kStopAllPrefix = "Failed to stop monitoring all geofences - ";
constexpr const char* kListPrefix = "Failed to get monitored geofences - ";

}  // namespace

GeofencingService::GeofencingService(std::shared_ptr<evrander::CumulexLogger> loggerDelegate,
                                     std::shared_ptr<GeofencingServiceCore> geofencingServiceCore)
    : core_(std::move(geofencingServiceCore)) {
    setLoggerDelegate(std::move(loggerDelegate));
}

std::string GeofencingService::pluginId() const { return CumulexLoggerUtils::PluginIdMap::geofencingServiceId; }
std::string GeofencingService::pluginVersion() const { return "2.2.0"; }
std::string GeofencingService::pluginNamespace() const { return "geofencingService"; }

void GeofencingService::bind(outside::cumulex::Binder& binder) {
    // Throws std::bad_weak_ptr unless a std::shared_ptr already owns the plugin, so binding cannot
    // happen in the constructor.
    auto self = shared_from_this();
    binder.bind("startMonitoringGeofence",
                [self](Geofence geofence,
                       MultiCallback<std::optional<std::string>, std::optional<GeofencingServiceFailure>> callback) {
                    self->startMonitoringGeofence(geofence,
                                                  [callback](auto id, auto failure) { callback(id, failure); });
                });
    binder.bind("stopMonitoringGeofence",
                [self](std::string id, Callback<std::optional<GeofencingServiceFailure>> callback) {
                    self->stopMonitoringGeofence(id, [callback](auto failure) { callback(failure); });
                });
    binder.bind("stopMonitoringAllGeofences", [self](Callback<std::optional<GeofencingServiceFailure>> callback) {
        self->stopMonitoringAllGeofences([callback](auto failure) { callback(failure); });
    });
    binder.bind("getMonitoredGeofences",
                [self](MultiCallback<std::vector<std::string>, std::optional<GeofencingServiceFailure>> callback) {
                    self->getMonitoredGeofences([callback](auto ids, auto failure) { callback(ids, failure); });
                });
}

void GeofencingService::startMonitoringGeofence(const Geofence& geofence, StartCallback callback) {
    const std::string task = START_MONITORING_GEOFENCE_TASK_NAME;
    auto failure = beginTask(task);
    // Runs only when the service is enabled, so a disabled service with a latitude of 95 reports
    // the disabled service and not the latitude.
    if (!failure) failure = validateGeofenceForMonitoring(geofence);
    if (failure) {
        fail(task, kStartPrefix, *failure);
        // A refused call is answered on the calling thread before this method returns, and the
        // core's operation is not started.
        return callback(std::nullopt, failure);
    }
    // Handed over before the operation starts, so the core already has the host's check when it
    // needs permission.
    core_->setHostAppPermCheckFunction(permissionCheck());
    // Keeps the plugin alive until the core has answered, even if its other owners let go of it
    // meanwhile.
    auto self = shared_from_this();
    core_->startMonitoringGeofence(geofence, [self, task, callback](auto id, auto failure) {
        if (failure) {
            self->fail(task, kStartPrefix, *failure);
            return callback(std::nullopt, failure);
        }
        // Dereferencing id relies on the core supplying one whenever it reports no failure.
        self->log(task, "Successfully started monitoring geofence with id " + *id, CumulexLogLevel::INFO);
        // The task ends before the callback runs, so the logger has the outcome by the time the
        // caller acts on it.
        self->cumulexTaskEnded(task, self->regionCount(), nullptr);
        callback(id, std::nullopt);
    });
}

void GeofencingService::stopMonitoringGeofence(const std::string& id, FailureCallback callback) {
    const std::string task = STOP_MONITORING_GEOFENCE_TASK_NAME;
    if (auto failure = beginTask(task)) {
        fail(task, kStopPrefix, *failure);
        return callback(failure);
    }
    core_->setHostAppPermCheckFunction(permissionCheck());
    auto self = shared_from_this();
    // task and id are captured by value because the core may answer after this call has returned
    // and the caller's string is gone.
    core_->stopMonitoringGeofence(id, [self, task, id, callback](auto failure) {
        if (failure) {
            self->fail(task, kStopPrefix, *failure);
            return callback(failure);
        }
        self->log(task, "Successfully stopped monitoring geofence with id " + id, CumulexLogLevel::INFO);
        self->cumulexTaskEnded(task, self->regionCount(), nullptr);
        callback(std::nullopt);
    });
}

void GeofencingService::stopMonitoringAllGeofences(FailureCallback callback) {
    const std::string task = STOP_MONITORING_ALL_GEOFENCES_TASK_NAME;
    if (auto failure = beginTask(task)) {
        fail(task, kStopAllPrefix, *failure);
        return callback(failure);
    }
    core_->setHostAppPermCheckFunction(permissionCheck());
    auto self = shared_from_this();
    core_->stopMonitoringAllGeofences([self, task, callback](auto failure) {
        if (failure) {
            self->fail(task, kStopAllPrefix, *failure);
            return callback(failure);
        }
        self->log(task, "Successfully stopped monitoring all geofences", CumulexLogLevel::INFO);
        // Ends without a result value, unlike a single start or stop, which report the number of
        // monitored regions.
        self->cumulexTaskEnded(task, std::nullopt, nullptr);
        callback(std::nullopt);
    });
}

void GeofencingService::getMonitoredGeofences(ListCallback callback) {
    const std::string task = GET_MONITORED_GEOFENCES_TASK_NAME;
    if (auto failure = beginTask(task)) {
        fail(task, kListPrefix, *failure);
        return callback({}, failure);
    }
    core_->setHostAppPermCheckFunction(permissionCheck());
    auto self = shared_from_this();
    core_->getMonitoredGeofences([self, task, callback](auto ids, auto failure) {
        if (failure) {
            self->fail(task, kListPrefix, *failure);
            return callback({}, failure);
        }
        self->log(task, "Successfully retrieved all monitored geofences", CumulexLogLevel::INFO);
        // The item count is the length of the returned list, not the location manager's region
        // count, and it must be read before ids is moved into the callback.
        self->cumulexTaskEnded(task, JSON{{CumulexLoggerUtils::PluginResultParameterIdMap::itemCount, ids.size()}},
                               nullptr);
        callback(std::move(ids), std::nullopt);
    });
}

std::optional<GeofencingServiceFailure> GeofencingService::validateGeofenceForMonitoring(
    const Geofence& geofence) const {
    // The limit comes first, so with the maximum already monitored even a geofence with a bad
    // latitude reports the limit. The cast lets the comparison with size() stay unsigned.
    if (core_->locationManager()->monitoredRegions().size() >=
        static_cast<std::size_t>(GeofencingServiceCore::MAX_GEOFENCE)) {
        auto count = static_cast<std::int64_t>(core_->locationManager()->monitoredRegions().size());
        return GeofencingServiceFailure::maxGeofenceMonitoredReached(GeofencingServiceCore::MAX_GEOFENCE, count);
    }
    // Written as a negated range because comparisons with NaN are false: NaN is refused here,
    // whereas testing for < -90 or > 90 would let it through. Exactly 90 passes.
    if (!(geofence.latitude >= -90 && geofence.latitude <= 90)) return GeofencingServiceFailure::invalidLatitude();
    if (!(geofence.longitude >= -180 && geofence.longitude <= 180)) return GeofencingServiceFailure::invalidLongitude();
    return std::nullopt;
}

// The start is reported before the enablement check, so a refusal also has an open task. A caller
// that gets a failure back must close that task through fail().
std::optional<GeofencingServiceFailure> GeofencingService::beginTask(const std::string& taskName) const {
    cumulexTaskStarted(taskName);
    auto result = serviceIsEnabled(JSON{{evrander::EnablementCheckContext::PluginTaskName, taskName},
                                        {evrander::EnablementCheckContext::PluginFeatureName, GEOFENCE_FEATURE_NAME}});
    if (result.enabled()) return std::nullopt;
    return GeofencingServiceFailure::serviceNotEnabled(result.error());
}

void GeofencingService::fail(const std::string& taskName, const std::string& prefix,
                             const GeofencingServiceFailure& failure) const {
    log(taskName, prefix + failure.errorDescription(), CumulexLogLevel::ERROR);
    // The failure is copied to the heap because the task end takes it by shared pointer, while the
    // caller's object may be a short-lived local.
    cumulexTaskEnded(taskName, std::nullopt, std::make_shared<GeofencingServiceFailure>(failure));
}

// Counts every region the location manager monitors at the moment of the call; the cast gives the
// JSON value a fixed signed 64-bit type.
JSON GeofencingService::regionCount() const {
    return JSON{{CumulexLoggerUtils::PluginResultParameterIdMap::itemCount,
                 static_cast<std::int64_t>(core_->locationManager()->monitoredRegions().size())}};
}

}  // namespace zarneth
