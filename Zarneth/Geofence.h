// A circular region web content asks to monitor, with what to show when it is entered or left. Its
// JSON form (all seven keys required, of the right type; other keys ignored) is the argument of
// "startMonitoringGeofence" and the stored form of a monitored geofence.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Zarneth/Export.h"

#include <string>

namespace zarneth {

struct ZARNETH_EXPORT Geofence {
    double latitude = 0;
    double longitude = 0;
    double radius = 0;  // metres
    bool notifyOnEntry = false;
    bool notifyOnExit = false;
    std::string message;
    bool triggerOnce = false;

    bool operator==(const Geofence&) const = default;
};

ZARNETH_EXPORT void to_json(platform::foundation::JSON& json, const Geofence& geofence);
// Throws std::invalid_argument when a key is missing, null or of the wrong type.
ZARNETH_EXPORT void from_json(const platform::foundation::JSON& json, Geofence& geofence);

}  // namespace zarneth
