// The application's location authorisation as the platform reports it. The raw values are the
// platform's; a value beyond the five named ones may be reported and must be handled by callers.
//
// Thread safety: a value type.
#pragma once

#include <cstdint>

namespace platform::location {

enum class AuthorizationStatus : std::int32_t {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

}  // namespace platform::location
