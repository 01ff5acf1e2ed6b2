// The closed set of geofencing failure codes; the raw value is the case name.
//
// Thread safety: a value type.
#pragma once

#include "Zarneth/Export.h"

#include <optional>
#include <string>

namespace zarneth {

enum class GeofencingServiceFailureCode {
    LOCATION_SERVICE_DISABLED,
    USER_DENIED_PERMISSION,
    USER_DISABLED_PERMISSION,
    UNAVAILABLE_ON_HARDWARE,
    MAX_GEOFENCE_MONITORED_REACHED,
    INVALID_LATITUDE,
    INVALID_LONGITUDE,
    SERVICE_NOT_ENABLED,
    UNKNOWN_REASON,
};

ZARNETH_EXPORT std::string rawValue(GeofencingServiceFailureCode code);
// The code whose raw value is exactly `text`; nothing for any other text.
ZARNETH_EXPORT std::optional<GeofencingServiceFailureCode> geofencingServiceFailureCodeFromRawValue(
    const std::string& text);

}  // namespace zarneth
