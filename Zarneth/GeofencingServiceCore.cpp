/*
 * Runs geofence operations and location manager reports one after another on a single serial
 * queue. A public call hops onto that queue, passes the hardware check and the permission step,
 * and only then acts on the shared store, the in-flight map and the location manager. A start
 * stays in the in-flight map until a platform report or a stop answers it. Region events skip the
 * permission step: they look the region up in the store and end in the event handler or a local
 * notification. One generated id links the stored geofence, the waiting callback and the region.
 */
#include "Zarneth/GeofencingServiceCore.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Location/LocationManager.h"
#include "Platform/Notifications/UserNotificationCenter.h"
#include "Zarneth/Localization.h"

namespace zarneth {

namespace {

using platform::location::AuthorizationStatus;
using platform::location::Region;

// The watcher's mapping of a reported status; nothing for "not determined".
std::optional<std::optional<GeofencingServiceFailure>> mapStatus(AuthorizationStatus status) {
    // The two optional layers carry three answers. An empty outer value means no decision yet, a
    // filled outer value with an empty inner one means granted, and a filled inner value is the
    // failure. The inner type is spelled out in the returns because a bare nullopt would produce
    // the empty outer value, turning "granted" into "undecided".
    switch (status) {
        case AuthorizationStatus::notDetermined: return std::nullopt;
        case AuthorizationStatus::denied:
            return std::optional<GeofencingServiceFailure>(GeofencingServiceFailure::userDeniedPermission());
        case AuthorizationStatus::authorizedAlways:
        case AuthorizationStatus::authorizedWhenInUse: return std::optional<GeofencingServiceFailure>();
        // Leaves the switch for the final return, which also answers a status value that matches
        // no case.
        case AuthorizationStatus::restricted: break;
    }
    return std::optional<GeofencingServiceFailure>(GeofencingServiceFailure::userDisabledPermission());
}

std::string categoryIdentifier() {
    auto name = platform::foundation::Bundle::main()->objectForInfoDictionaryKey("CFBundleDisplayName");
    // The entry can be absent or hold something other than a string; both lead to the default
    // identifier.
    if (name && name->is_string()) return name->get<std::string>();
    return GeofencingServiceCore::kDefaultCategoryIdentifier;
}

}  // namespace

bool checkRegionMonitoringAvailabilityOnHardware() {
    return platform::location::LocationManager::isMonitoringAvailableForCircularRegions(
        *platform::location::LocationService::standard());
}

// The location manager must not be null, as it is dereferenced right after construction. The
// delegate is set here and not in the constructor because a shared pointer to the core exists only
// once make_shared has returned; hop relies on that ownership too, through weak_from_this.
std::shared_ptr<GeofencingServiceCore> GeofencingServiceCore::make(std::shared_ptr<LocationManager> locationManager,
                                                                   std::string appTag, std::function<bool()> verifier,
                                                                   GeofenceEventHandler handler) {
    if (!verifier) verifier = checkRegionMonitoringAvailabilityOnHardware;
    auto core = std::make_shared<GeofencingServiceCore>(Token{}, std::move(locationManager), std::move(appTag),
                                                        std::move(verifier), std::move(handler));
    core->locationManager_->setDelegate(core);
    core->locationManager_->setPausesLocationUpdatesAutomatically(false);
    return core;
}

// Public so that make_shared can reach it, while the private Token type keeps outside code from
// naming the first argument.
GeofencingServiceCore::GeofencingServiceCore(Token, std::shared_ptr<LocationManager> locationManager,
                                             std::string appTag, std::function<bool()> verifier,
                                             GeofenceEventHandler handler)
    : locationManager_(std::move(locationManager)),
      appTag_(std::move(appTag)),
      verifier_(std::move(verifier)),
      eventHandler_(std::move(handler)),
      queue_(platform::dispatch::DispatchQueue::makeSerial("com.quorvane.cumulex.plugin.geofencingservice")),
      store_(MonitoredGeofences::shared()) {}

// Returns a copy taken under the lock, so requestPermission runs the host's function without
// holding the mutex, and that function may itself call the setter.
evrander::PermissionCheckFunction GeofencingServiceCore::hostAppPermCheckFunction() const {
    std::lock_guard guard(hostFunctionMutex_);
    return hostAppPermCheckFunction_;
}

void GeofencingServiceCore::setHostAppPermCheckFunction(evrander::PermissionCheckFunction function) {
    std::lock_guard guard(hostFunctionMutex_);
    hostAppPermCheckFunction_ = std::move(function);
}

void GeofencingServiceCore::startMonitoringGeofence(const Geofence& geofence, StartCallback callback) {
    hop([geofence, callback = std::move(callback)](GeofencingServiceCore& core) {
        // The action may run later than this block, when the permission is still undecided, so it
        // holds its own copies of the geofence and the callback.
        core.gate([&core, geofence, callback](std::optional<GeofencingServiceFailure> failure) {
            if (failure) return callback(std::nullopt, std::move(failure));
            core.startAction(geofence, callback);
        });
    });
}

void GeofencingServiceCore::stopMonitoringGeofence(const std::string& id, FailureCallback callback) {
    hop([id, callback = std::move(callback)](GeofencingServiceCore& core) {
        core.gate([&core, id, callback](std::optional<GeofencingServiceFailure> failure) {
            // After a failed check nothing is stopped and the caller gets the failure. An id that
            // is not known passes through stopAction without effect and reports success.
            if (!failure) core.stopAction(id);
            callback(std::move(failure));
        });
    });
}

void GeofencingServiceCore::stopMonitoringAllGeofences(FailureCallback callback) {
    hop([callback = std::move(callback)](GeofencingServiceCore& core) {
        core.gate([&core, callback](std::optional<GeofencingServiceFailure> failure) {
            // The dropped starts are answered inside stopAllAction, so their callbacks run before
            // this one.
            if (!failure) core.stopAllAction();
            callback(std::move(failure));
        });
    });
}

void GeofencingServiceCore::getMonitoredGeofences(ListCallback callback) {
    hop([callback = std::move(callback)](GeofencingServiceCore& core) {
        core.gate([&core, callback](std::optional<GeofencingServiceFailure> failure) {
            if (failure) return callback({}, std::move(failure));
            std::vector<std::string> ids;
            for (const auto& entry : core.store_.getAll()) ids.push_back(entry.first);
            callback(std::move(ids), std::nullopt);
        });
    });
}

std::size_t GeofencingServiceCore::inflightGeofenceRequestCount() const {
    // A synchronous call onto the serial queue from that same queue would wait for itself forever,
    // so a caller already there, such as a completion callback, reads the map directly.
    if (queue_->isCurrent()) return inflightGeofenceRequests_.size();
    return queue_->sync([this] { return inflightGeofenceRequests_.size(); });
}

void GeofencingServiceCore::didChangeAuthorization(platform::location::LocationManager&, AuthorizationStatus status) {
    // Handing the status to the permission manager on the queue keeps its state on one thread of
    // control and lets waiting operations continue there.
    hop([status](GeofencingServiceCore& core) { core.permissionManager_.setPermission(status); });
}

void GeofencingServiceCore::didEnterRegion(platform::location::LocationManager&, const Region& region) {
    // The region is captured by value because the block runs after this delegate call may have
    // returned.
    hop([region](GeofencingServiceCore& core) { core.handleRegionEvent(region, kNotificationModeEntry); });
}

void GeofencingServiceCore::didExitRegion(platform::location::LocationManager&, const Region& region) {
    hop([region](GeofencingServiceCore& core) { core.handleRegionEvent(region, kNotificationModeExit); });
}

void GeofencingServiceCore::didStartMonitoring(platform::location::LocationManager&, const Region& region) {
    if (!region.isCircular()) return;
    hop([id = region.identifier](GeofencingServiceCore& core) {
        auto found = core.inflightGeofenceRequests_.find(id);
        // No entry means that the start was already answered or was dropped by a stop, so there is
        // nobody left to tell.
        if (found == core.inflightGeofenceRequests_.end()) return;
        // The callback is moved out and its entry erased before the call, so a second report for
        // the same id finds nothing and cannot answer the start again.
        auto callback = std::move(found->second);
        core.inflightGeofenceRequests_.erase(found);
        callback(id, std::nullopt);
    });
}

void GeofencingServiceCore::monitoringDidFail(platform::location::LocationManager&, const std::optional<Region>& region,
                                              const platform::foundation::Error& error) {
    if (!region || !region->isCircular()) return;
    // The description is read now, since the error is only a reference and the block runs later.
    hop([id = region->identifier, description = error.description()](GeofencingServiceCore& core) {
        auto found = core.inflightGeofenceRequests_.find(id);
        if (found == core.inflightGeofenceRequests_.end()) return;
        auto callback = std::move(found->second);
        core.inflightGeofenceRequests_.erase(found);
        // The failure is built before the id leaves the store, because the choice depends on the
        // store's size. The limit comes from MAX_GEOFENCE, while the count in the message is the
        // number of regions the location manager monitors, which can differ from the number
        // stored.
        auto failure =
            core.store_.getAll().size() >= static_cast<std::size_t>(MAX_GEOFENCE)
                ? GeofencingServiceFailure::maxGeofenceMonitoredReached(
                      MAX_GEOFENCE, static_cast<std::int64_t>(core.locationManager_->monitoredRegions().size()))
                : GeofencingServiceFailure::unknownReason("Unknown error: " + description);
        core.store_.removeById(id);
        callback(std::nullopt, std::move(failure));
    });
}

void GeofencingServiceCore::hop(std::function<void(GeofencingServiceCore&)> block) {
    // The queued block holds only a weak reference, so waiting work does not prolong the core's
    // life. Once it runs, the locked pointer keeps the core alive until the block returns, which
    // is what makes the plain reference passed to it valid.
    std::weak_ptr<GeofencingServiceCore> weakSelf = weak_from_this();
    queue_->async([weakSelf, block = std::move(block)] {
        if (auto self = weakSelf.lock()) block(*self);
    });
}

void GeofencingServiceCore::gate(Action action) {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    // Hardware comes first, so a device that cannot monitor regions never shows a permission
    // prompt.
    if (!verifier_()) return action(GeofencingServiceFailure::unavailableOnHardware());
    checkPermissionWith(std::move(action));
}

void GeofencingServiceCore::checkPermissionWith(Action action) {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    // The verdict has three outcomes: a failure ends the operation, true lets it run at once, and
    // false means undecided, so it has to wait for the user's answer.
    auto verdict = permissionManager_.checkPermission();
    if (auto* failure = std::get_if<GeofencingServiceFailure>(&verdict)) return action(*failure);
    if (std::get<bool>(verdict)) return action(std::nullopt);
    permissionManager_.watchPermissions([action](AuthorizationStatus status) {
        // An undecided status yields an empty outer value, and the action is not run for it.
        if (auto result = mapStatus(status)) action(std::move(*result));
    });
    requestPermission();
}

void GeofencingServiceCore::requestPermission() {
    if (auto host = hostAppPermCheckFunction()) {
        // The completion passed to the host is empty because the answer is not taken from it;
        // waiting operations continue when didChangeAuthorization delivers the new status.
        host({evrander::PermissionType::location}, std::nullopt, [] {});
    } else {
        locationManager_->requestWhenInUseAuthorization();
    }
}

void GeofencingServiceCore::startAction(const Geofence& geofence, StartCallback callback) {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    const std::string id = platform::foundation::UUID::random().uuidString();
    // Storing comes before monitoring because handleRegionEvent ignores a region without a stored
    // geofence. If storing fails, no region is started and no in-flight entry is left behind.
    if (!store_.add(geofence, id)) {
        return callback(std::nullopt, GeofencingServiceFailure::unknownReason(
                                          "The geofence could not be stored, so it is not monitored."));
    }
    // Registered before startMonitoring so that the platform's confirmation or refusal finds a
    // callback under this id.
    inflightGeofenceRequests_[id] = std::move(callback);
    Region region = Region::circular(geofence.latitude, geofence.longitude, geofence.radius, id);
    region.notifyOnEntry = geofence.notifyOnEntry;
    region.notifyOnExit = geofence.notifyOnExit;
    locationManager_->startMonitoring(region);
}

void GeofencingServiceCore::stopAction(const std::string& id) {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    // A start still waiting for the platform is answered with a failure first; a confirmation that
    // arrives afterwards finds no entry and is ignored.
    auto found = inflightGeofenceRequests_.find(id);
    if (found != inflightGeofenceRequests_.end()) {
        auto dropped = std::move(found->second);
        inflightGeofenceRequests_.erase(found);
        completeDropped(id, dropped);
    }
    store_.removeById(id);
    stopRegion(id);
}

void GeofencingServiceCore::stopAllAction() {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    auto stored = store_.getAll();
    for (const auto& region : locationManager_->monitoredRegions()) {
        // Checking both the store and the in-flight map limits the stop to known ids; a region
        // under another identifier keeps being monitored.
        if (stored.contains(region.identifier) || inflightGeofenceRequests_.contains(region.identifier)) {
            locationManager_->stopMonitoring(region);
        }
    }
    auto dropped = std::move(inflightGeofenceRequests_);
    // A moved-from map is valid but its content is unspecified, so it is cleared explicitly before
    // the callbacks run.
    inflightGeofenceRequests_.clear();
    for (const auto& [id, callback] : dropped) completeDropped(id, callback);
    store_.removeAll();
}

void GeofencingServiceCore::completeDropped(const std::string& id, const StartCallback& callback) {
    callback(std::nullopt, GeofencingServiceFailure::unknownReason("Monitoring of geofence " + id +
                                                                   " was stopped before it started."));
}

void GeofencingServiceCore::stopRegion(const std::string& id) {
    for (const auto& region : locationManager_->monitoredRegions()) {
        if (region.isCircular() && region.identifier == id) {
            locationManager_->stopMonitoring(region);
            return;
        }
    }
}

void GeofencingServiceCore::handleRegionEvent(const Region& region, const char* mode) {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    if (!region.isCircular()) return;
    // Looked up before any removal, since the message is still needed for the handler or the
    // notification below. Without an entry the event is dropped, which covers events that arrive
    // after a stop.
    auto geofence = store_.getById(region.identifier);
    if (!geofence) return;
    // The first event of either kind uses up a one-time geofence: if it watches both entry and
    // exit, the entry removes it and the later exit is not reported.
    if (geofence->triggerOnce) {
        // Clean up directly: a revoked permission must not keep a one-time geofence firing.
        store_.removeById(region.identifier);
        stopRegion(region.identifier);
    }
    // The host's handler replaces the notification entirely; the two are never both used for one
    // event.
    if (eventHandler_) return eventHandler_(region.identifier, geofence->message, mode, appTag_);
    // The conversion to a string makes this compare the text and not the two pointers.
    const bool entry = std::string(mode) == kNotificationModeEntry;
    sendLocalNotification(entry ? localized("Geofence region entered") : localized("Geofence region exited"),
                          geofence->message, region.identifier, mode);
}

void GeofencingServiceCore::sendLocalNotification(const std::string& title, const std::string& message,
                                                  const std::string& geofenceId, const std::string& notificationMode) {
    using platform::notifications::NotificationContent;
    auto& center = platform::notifications::UserNotificationCenter::current();
    NotificationContent content;
    content.title = title;
    content.body = message;
    content.userInfo = {{kGeofenceIdKey, geofenceId}, {kNotificationModeKey, notificationMode}, {kAppTagKey, appTag_}};
    content.sound = NotificationContent::Sound::defaultSound;
    // Adds one to the badge currently shown, so a badge of 2 becomes 3.
    content.badge = center.applicationIconBadgeNumber() + 1;
    content.categoryIdentifier = categoryIdentifier();
    // A new identifier for each request keeps repeated events of one geofence apart; the
    // geofence's own id travels in userInfo.
    center.add({platform::foundation::UUID::random().uuidString(), content});
}

}  // namespace zarneth
