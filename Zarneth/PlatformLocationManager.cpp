#include "Zarneth/PlatformLocationManager.h"

namespace zarneth {

using platform::location::Region;

PlatformLocationManager::PlatformLocationManager(std::shared_ptr<platform::location::LocationService> service,
                                                 std::shared_ptr<platform::dispatch::DispatchQueue> callbackQueue)
    : manager_(platform::location::LocationManager::make(std::move(service), std::move(callbackQueue))) {}

std::shared_ptr<platform::location::LocationManagerDelegate> PlatformLocationManager::delegate() const {
    return manager_->delegate();
}
void PlatformLocationManager::setDelegate(std::weak_ptr<platform::location::LocationManagerDelegate> delegate) {
    manager_->setDelegate(std::move(delegate));
}
bool PlatformLocationManager::pausesLocationUpdatesAutomatically() const {
    return manager_->pausesLocationUpdatesAutomatically();
}
void PlatformLocationManager::setPausesLocationUpdatesAutomatically(bool pauses) {
    manager_->setPausesLocationUpdatesAutomatically(pauses);
}
double PlatformLocationManager::desiredAccuracy() const { return manager_->desiredAccuracy(); }
void PlatformLocationManager::setDesiredAccuracy(double metres) { manager_->setDesiredAccuracy(metres); }
double PlatformLocationManager::distanceFilter() const { return manager_->distanceFilter(); }
void PlatformLocationManager::setDistanceFilter(double metres) { manager_->setDistanceFilter(metres); }
std::vector<Region> PlatformLocationManager::monitoredRegions() const { return manager_->monitoredRegions(); }
std::optional<std::pair<double, double>> PlatformLocationManager::location() const { return manager_->location(); }
void PlatformLocationManager::requestLocation() { manager_->requestLocation(); }
void PlatformLocationManager::requestWhenInUseAuthorization() { manager_->requestWhenInUseAuthorization(); }
void PlatformLocationManager::startUpdatingLocation() { manager_->startUpdatingLocation(); }
void PlatformLocationManager::stopUpdatingLocation() { manager_->stopUpdatingLocation(); }
void PlatformLocationManager::startMonitoring(const Region& region) { manager_->startMonitoring(region); }
void PlatformLocationManager::stopMonitoring(const Region& region) { manager_->stopMonitoring(region); }

}  // namespace zarneth
