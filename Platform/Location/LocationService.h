// The device's location services as the application sees them, shared by every LocationManager of the
// process: the location authorisation, whether region monitoring is available, the set of monitored
// regions (at most 20, kept in a file so that they survive restarts) and a simulated position source.
//
// Tests and the host program drive the simulation: they set the authorisation or the simulated user's
// answer to the permission prompt, and move the position with moveTo(); each move that crosses the
// boundary of a circular region reports an entry or an exit (as the region's flags ask) to every manager
// that has a delegate.
//
// Thread safety: every operation may be called from any thread; reports reach each manager's delegate
// on that manager's callback queue.
#pragma once

#include "Platform/Location/AuthorizationStatus.h"
#include "Platform/Location/Export.h"
#include "Platform/Location/LocationError.h"
#include "Platform/Location/Region.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::location {

class LocationManager;

class PLATFORM_LOCATION_EXPORT LocationService : public std::enable_shared_from_this<LocationService> {
public:
    static constexpr std::size_t kMaximumMonitoredRegions = 20;

    // A service whose regions are kept in `regionsFile` (read at once when it exists, replaced durably at
    // each change; the temporary files that interrupted writes left beside it are removed), or in memory
    // only when no file is given.
    static std::shared_ptr<LocationService> make(std::optional<std::filesystem::path> regionsFile = std::nullopt);
    // The process-wide service, its regions in "Location/MonitoredRegions.json" under the application-data
    // root. The same object comes back until the root is changed.
    static std::shared_ptr<LocationService> standard();

    LocationService(const LocationService&) = delete;
    LocationService& operator=(const LocationService&) = delete;

    AuthorizationStatus authorizationStatus() const;
    // Sets the authorisation (any raw value); when it changed, every manager with a delegate is told.
    void setAuthorizationStatus(AuthorizationStatus status);

    // The simulated user's answer to prompts: with an answer, a prompt is answered at once; without one
    // (the default), a prompt stays pending until answerPrompt().
    void setPromptAnswer(std::optional<AuthorizationStatus> answer);
    // How many prompts were shown so far, and whether one waits for an answer.
    std::size_t promptCount() const;
    bool isPromptPending() const;
    // Answers the pending prompt (if any) by setting the authorisation.
    void answerPrompt(AuthorizationStatus status);

    bool isMonitoringAvailable() const;
    void setMonitoringAvailable(bool available);

    // The regions monitored by the application, in identifier order.
    std::vector<Region> monitoredRegions() const;

    // Moves the simulated device and reports boundary crossings. The first position only records which
    // regions it lies in; a region registered while a position is known starts from that position.
    void moveTo(double latitude, double longitude);
    std::optional<std::pair<double, double>> position() const;

private:
    friend class LocationManager;
    explicit LocationService(std::optional<std::filesystem::path> regionsFile);

    void attach(const std::shared_ptr<LocationManager>& manager);
    // Shows the permission prompt when the authorisation is not determined.
    void requestAuthorization();
    // Adds or replaces the region. Returns the refusal when it is not accepted.
    std::optional<LocationError::Code> startMonitoring(const Region& region);
    void stopMonitoring(const std::string& identifier);

    std::vector<std::shared_ptr<LocationManager>> liveManagers();
    void reportAuthorization(AuthorizationStatus status);
    void load();
    void persist() const;

    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> regionsFile_;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    std::optional<AuthorizationStatus> promptAnswer_;
    std::size_t promptCount_ = 0;
    bool promptPending_ = false;
    bool monitoringAvailable_ = true;
    std::map<std::string, Region> regions_;
    std::map<std::string, bool> inside_;  // identifier -> the position lies in the region
    std::optional<std::pair<double, double>> position_;
    std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace platform::location
