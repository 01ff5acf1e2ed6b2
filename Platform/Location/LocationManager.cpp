/*
 * Forwards permission requests and region registration to a shared LocationService, and carries
 * the outcome back to a weakly held delegate through a dispatch queue. make() creates the manager
 * and attaches it to the service, whose crossings and authorisation changes arrive through the
 * same post() that this class uses for its own reports. mutex_ guards the delegate and the plain
 * settings; service_ and queue_ are set once in the constructor and read without it.
 */
#include "Platform/Location/LocationManager.h"

namespace platform::location {

std::shared_ptr<LocationManager> LocationManager::make(std::shared_ptr<LocationService> service,
                                                       std::shared_ptr<dispatch::DispatchQueue> callbackQueue) {
    if (!service) service = LocationService::standard();
    if (!callbackQueue) callbackQueue = dispatch::DispatchQueue::main();
    // Token is private, so outside code cannot name it and has to come through make(). Shared
    // ownership matters because post() relies on weak_from_this().
    auto manager = std::make_shared<LocationManager>(Token{}, service, std::move(callbackQueue));
    service->attach(manager);
    return manager;
}

bool LocationManager::isMonitoringAvailableForCircularRegions(const LocationService& service) {
    return service.isMonitoringAvailable();
}

LocationManager::LocationManager(Token, std::shared_ptr<LocationService> service,
                                 std::shared_ptr<dispatch::DispatchQueue> queue)
    : service_(std::move(service)), queue_(std::move(queue)) {}

std::shared_ptr<LocationManagerDelegate> LocationManager::delegate() const {
    std::lock_guard guard(mutex_);
    return delegate_.lock();
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
    {
        std::lock_guard guard(mutex_);
        delegate_ = std::move(delegate);
    }
    auto service = service_;
    // The status is read when the report runs, not when the delegate is set, so a change made in
    // between is already included.
    post([service](LocationManagerDelegate& current, LocationManager& self) {
        current.didChangeAuthorization(self, service->authorizationStatus());
    });
}

bool LocationManager::pausesLocationUpdatesAutomatically() const {
    std::lock_guard guard(mutex_);
    return pausesAutomatically_;
}

void LocationManager::setPausesLocationUpdatesAutomatically(bool pauses) {
    std::lock_guard guard(mutex_);
    pausesAutomatically_ = pauses;
}

double LocationManager::desiredAccuracy() const {
    std::lock_guard guard(mutex_);
    return desiredAccuracy_;
}

void LocationManager::setDesiredAccuracy(double metres) {
    std::lock_guard guard(mutex_);
    desiredAccuracy_ = metres;
}

double LocationManager::distanceFilter() const {
    std::lock_guard guard(mutex_);
    return distanceFilter_;
}

void LocationManager::setDistanceFilter(double metres) {
    std::lock_guard guard(mutex_);
    distanceFilter_ = metres;
}

AuthorizationStatus LocationManager::authorizationStatus() const { return service_->authorizationStatus(); }

std::vector<Region> LocationManager::monitoredRegions() const { return service_->monitoredRegions(); }

std::optional<std::pair<double, double>> LocationManager::location() const { return service_->position(); }

void LocationManager::requestWhenInUseAuthorization() { service_->requestAuthorization(); }

void LocationManager::requestLocation() {}

void LocationManager::startUpdatingLocation() {
    std::lock_guard guard(mutex_);
    // Only the flag changes; the service reports region crossings whether or not it is set.
    updating_ = true;
}

void LocationManager::stopUpdatingLocation() {
    std::lock_guard guard(mutex_);
    updating_ = false;
}

bool LocationManager::isUpdatingLocation() const {
    std::lock_guard guard(mutex_);
    return updating_;
}

void LocationManager::startMonitoring(const Region& region) {
    // The service decides and stores under its own lock; its answer is turned into a report here,
    // with the region copied because the caller's reference may be gone by then.
    if (auto refusal = service_->startMonitoring(region)) {
        post([region, code = *refusal](LocationManagerDelegate& delegate, LocationManager& self) {
            delegate.monitoringDidFail(self, region, LocationError(code));
        });
        return;
    }
    post([region](LocationManagerDelegate& delegate, LocationManager& self) {
        delegate.didStartMonitoring(self, region);
    });
}

void LocationManager::stopMonitoring(const Region& region) { service_->stopMonitoring(region.identifier); }

// A queued report does not keep the manager alive: if the manager is gone when its turn comes, the
// report is dropped. The delegate is also looked up then, so one set after posting receives it.
// delegate() returns a strong pointer and releases the mutex first, so the delegate lives through
// the call and may call back into the manager.
void LocationManager::post(std::function<void(LocationManagerDelegate&, LocationManager&)> report) {
    std::weak_ptr<LocationManager> weakSelf = weak_from_this();
    queue_->async([weakSelf, report = std::move(report)] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto current = self->delegate()) report(*current, *self);
    });
}

}  // namespace platform::location
