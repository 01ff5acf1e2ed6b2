/*
 * Turns the stored refusal code into a fixed English sentence; the switch has no default, so a
 * value outside the enumerators reaches the general text.
 */
#include "Platform/Location/LocationError.h"

namespace platform::location {

std::string LocationError::description() const {
    switch (code_) {
        case Code::invalidRegion: return "The region is not valid: its radius must be positive and finite.";
        case Code::regionLimitReached: return "The application monitors the most regions it may.";
        case Code::monitoringUnavailable: return "Region monitoring is not available on this device.";
    }
    return "Region monitoring failed.";
}

}  // namespace platform::location
