// The four geofencing operations the bridge plugin offers. Each callback is called exactly once.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Zarneth/Export.h"
#include "Zarneth/Geofence.h"
#include "Zarneth/GeofencingServiceFailure.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarneth {

class ZARNETH_EXPORT GeofencingServiceInterface {
public:
    using StartCallback = std::function<void(std::optional<std::string> id, std::optional<GeofencingServiceFailure>)>;
    using FailureCallback = std::function<void(std::optional<GeofencingServiceFailure>)>;
    using ListCallback = std::function<void(std::vector<std::string> ids, std::optional<GeofencingServiceFailure>)>;

    virtual ~GeofencingServiceInterface() = default;

    virtual void startMonitoringGeofence(const Geofence& geofence, StartCallback callback) = 0;
    virtual void stopMonitoringGeofence(const std::string& id, FailureCallback callback) = 0;
    virtual void stopMonitoringAllGeofences(FailureCallback callback) = 0;
    virtual void getMonitoredGeofences(ListCallback callback) = 0;
};

}  // namespace zarneth
