/*
 * Simulates the device's location services: holds authorisation, prompt state, position and
 * monitored regions behind one mutex, and tells attached managers what changed. Operations that
 * report first update the state under the lock, then release it and post to the live managers,
 * because liveManagers() locks the same mutex. moveTo() finds crossings by comparing each circular
 * region with the side remembered in inside_. Changes to the region set are written to a JSON file
 * by persist(), and load() reads them back when make() creates a service.
 */
#include "Platform/Location/LocationService.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Location/LocationManager.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace platform::location {

namespace {

using foundation::JSON;

// The key names must match those in decodeRegion(), which requires all seven.
JSON encodeRegion(const Region& region) {
    return JSON{{"kind", region.isCircular() ? "circular" : "other"},
                {"identifier", region.identifier},
                {"latitude", region.latitude},
                {"longitude", region.longitude},
                {"radius", region.radius},
                {"notifyOnEntry", region.notifyOnEntry},
                {"notifyOnExit", region.notifyOnExit}};
}

// A missing key or a value of the wrong type gives nullopt, so load() skips that entry and keeps
// the others. A kind other than "circular" decodes as other.
std::optional<Region> decodeRegion(const JSON& json) {
    try {
        Region region;
        region.kind = json.at("kind").get<std::string>() == "circular" ? Region::Kind::circular : Region::Kind::other;
        region.identifier = json.at("identifier").get<std::string>();
        region.latitude = json.at("latitude").get<double>();
        region.longitude = json.at("longitude").get<double>();
        region.radius = json.at("radius").get<double>();
        region.notifyOnEntry = json.at("notifyOnEntry").get<bool>();
        region.notifyOnExit = json.at("notifyOnExit").get<bool>();
        return region;
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<LocationService> LocationService::make(std::optional<std::filesystem::path> regionsFile) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<LocationService> service(new LocationService(std::move(regionsFile)));
    service->load();
    return service;
}

std::shared_ptr<LocationService> LocationService::standard() {
    static std::mutex mutex;
    // Never destroyed: services are asked for on any thread, also while the process exits.
    static auto* services = new std::map<std::filesystem::path, std::shared_ptr<LocationService>>();
    auto file = foundation::ApplicationData::root() / "Location" / "MonitoredRegions.json";
    std::lock_guard guard(mutex);
    // There is one slot for each path, so going back to an earlier root returns the service
    // already made for it. If make() throws, the slot stays null and the next call tries again.
    auto& service = (*services)[file];
    if (!service) service = make(file);
    return service;
}

LocationService::LocationService(std::optional<std::filesystem::path> regionsFile)
    : regionsFile_(std::move(regionsFile)) {}

AuthorizationStatus LocationService::authorizationStatus() const {
    std::lock_guard guard(mutex_);
    return status_;
}

void LocationService::setAuthorizationStatus(AuthorizationStatus status) {
    {
        std::lock_guard guard(mutex_);
        // Cleared before the comparison, so an answer equal to the current status still ends the
        // prompt, though nothing is reported.
        promptPending_ = false;
        if (status_ == status) return;
        status_ = status;
    }
    reportAuthorization(status);
}

void LocationService::setPromptAnswer(std::optional<AuthorizationStatus> answer) {
    std::lock_guard guard(mutex_);
    promptAnswer_ = answer;
}

std::size_t LocationService::promptCount() const {
    std::lock_guard guard(mutex_);
    return promptCount_;
}

bool LocationService::isPromptPending() const {
    std::lock_guard guard(mutex_);
    return promptPending_;
}

void LocationService::answerPrompt(AuthorizationStatus status) {
    {
        std::lock_guard guard(mutex_);
        if (!promptPending_) return;
    }
    // Called after the lock's scope ends, because it takes the same mutex.
    setAuthorizationStatus(status);
}

bool LocationService::isMonitoringAvailable() const {
    std::lock_guard guard(mutex_);
    return monitoringAvailable_;
}

void LocationService::setMonitoringAvailable(bool available) {
    std::lock_guard guard(mutex_);
    monitoringAvailable_ = available;
}

std::vector<Region> LocationService::monitoredRegions() const {
    std::lock_guard guard(mutex_);
    std::vector<Region> regions;
    for (const auto& entry : regions_) regions.push_back(entry.second);
    return regions;
}

void LocationService::moveTo(double latitude, double longitude) {
    std::vector<std::pair<Region, bool>> crossings;  // region, entered
    {
        std::lock_guard guard(mutex_);
        // Has to be read before position_ is overwritten on the next line.
        const bool first = !position_;
        position_ = {latitude, longitude};
        for (const auto& [identifier, region] : regions_) {
            if (!region.isCircular()) continue;
            const bool inside = region.contains(latitude, longitude);
            auto known = inside_.find(identifier);
            // A crossing needs an earlier side to compare with. If inside_ holds false and the new
            // position lies inside, it is an entry and notifyOnEntry decides; from true to
            // outside, notifyOnExit does.
            const bool crossed = !first && known != inside_.end() && known->second != inside;
            // Updated even when the flags suppress the report, so the next move is compared with
            // the actual side.
            inside_[identifier] = inside;
            if (crossed && (inside ? region.notifyOnEntry : region.notifyOnExit))
                crossings.emplace_back(region, inside);
        }
    }
    if (crossings.empty()) return;
    for (const auto& manager : liveManagers()) {
        for (const auto& [region, entered] : crossings) {
            // The region is copied into the report, which may run after crossings has been
            // destroyed.
            manager->post(
                [region = region, entered = entered](LocationManagerDelegate& delegate, LocationManager& self) {
                    if (entered) {
                        delegate.didEnterRegion(self, region);
                    } else {
                        delegate.didExitRegion(self, region);
                    }
                });
        }
    }
}

std::optional<std::pair<double, double>> LocationService::position() const {
    std::lock_guard guard(mutex_);
    return position_;
}

void LocationService::attach(const std::shared_ptr<LocationManager>& manager) {
    std::lock_guard guard(mutex_);
    // Managers are held weakly and do not unregister, so expired entries are dropped whenever a
    // new one attaches.
    std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
    managers_.push_back(manager);
}

void LocationService::requestAuthorization() {
    std::optional<AuthorizationStatus> answer;
    {
        std::lock_guard guard(mutex_);
        // While a prompt is pending, further requests neither show nor count another.
        if (status_ != AuthorizationStatus::notDetermined || promptPending_) return;
        promptCount_++;
        promptPending_ = true;
        answer = promptAnswer_;
    }
    // The answer was copied under the lock and is applied after it, since setAuthorizationStatus()
    // locks again. That call also clears promptPending_.
    if (answer) setAuthorizationStatus(*answer);
}

std::optional<LocationError::Code> LocationService::startMonitoring(const Region& region) {
    std::lock_guard guard(mutex_);
    if (!monitoringAvailable_) return LocationError::Code::monitoringUnavailable;
    // isfinite() also rejects NaN. Regions of another kind pass without a radius check.
    if (region.isCircular() && !(std::isfinite(region.radius) && region.radius > 0)) {
        return LocationError::Code::invalidRegion;
    }
    // With 20 regions stored, a known identifier is still accepted because it replaces its entry;
    // a 21st identifier is refused.
    if (!regions_.contains(region.identifier) && regions_.size() >= kMaximumMonitoredRegions) {
        return LocationError::Code::regionLimitReached;
    }
    regions_[region.identifier] = region;
    if (position_) {
        // Records the starting side, so a region registered around the current position reports no
        // entry until the device has left and returned.
        inside_[region.identifier] = region.contains(position_->first, position_->second);
    } else {
        inside_.erase(region.identifier);
    }
    // Runs with mutex_ held, so files are written in the order of the changes; persist() must not
    // lock it again.
    persist();
    return std::nullopt;
}

void LocationService::stopMonitoring(const std::string& identifier) {
    std::lock_guard guard(mutex_);
    // An unknown identifier changes nothing, so the file is not rewritten.
    if (regions_.erase(identifier) == 0) return;
    inside_.erase(identifier);
    persist();
}

// Returns strong pointers, so the managers stay alive while the caller posts to them without the
// lock.
std::vector<std::shared_ptr<LocationManager>> LocationService::liveManagers() {
    std::lock_guard guard(mutex_);
    std::vector<std::shared_ptr<LocationManager>> live;
    for (const auto& weak : managers_) {
        if (auto manager = weak.lock()) live.push_back(std::move(manager));
    }
    return live;
}

void LocationService::reportAuthorization(AuthorizationStatus status) {
    for (const auto& manager : liveManagers()) {
        manager->post([status](LocationManagerDelegate& delegate, LocationManager& self) {
            delegate.didChangeAuthorization(self, status);
        });
    }
}

// Takes no lock because make() calls it before anyone else has the service. A missing file or one
// that is not a JSON array leaves the set empty. If an identifier occurs twice, the later entry
// wins. No sides are restored, so the first moveTo() sets them.
void LocationService::load() {
    if (!regionsFile_) return;
    foundation::removeLeftoverTemporaries(regionsFile_->parent_path());
    std::ifstream in(*regionsFile_);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto json = foundation::parseJSON(text, true);
    if (!json || !json->is_array()) return;
    for (const auto& entry : *json) {
        if (auto region = decodeRegion(entry)) regions_[region->identifier] = *region;
    }
}

// Replaces the regions file durably; a failed write leaves the old file (the regions in memory stand).
void LocationService::persist() const {
    if (!regionsFile_) return;
    JSON list = JSON::array();
    for (const auto& entry : regions_) list.push_back(encodeRegion(entry.second));
    try {
        foundation::ApplicationData::createPrivateFolder(regionsFile_->parent_path());
        foundation::replaceFile(*regionsFile_, list.dump());
    } catch (const std::filesystem::filesystem_error&) {
        // Kept in memory; the next change writes them all again.
    }
}

}  // namespace platform::location
