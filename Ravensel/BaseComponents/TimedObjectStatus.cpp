/*
 * Turns a status into its text and back; the reverse lookup compares with the forward one, so each
 * text is spelled once.
 */
#include "Ravensel/BaseComponents/TimedObjectStatus.h"

namespace ravensel {

std::string_view rawValue(TimedObjectStatus status) {
    switch (status) {
        case TimedObjectStatus::past: return "Past";
        case TimedObjectStatus::present: return "Current";
        case TimedObjectStatus::future: return "Future";
    }
    return {};
}

std::optional<TimedObjectStatus> timedObjectStatus(std::string_view text) {
    // A new status must join this list too, or its text finds nothing.
    for (auto status : {TimedObjectStatus::past, TimedObjectStatus::present, TimedObjectStatus::future}) {
        if (rawValue(status) == text) return status;
    }
    return std::nullopt;
}

}  // namespace ravensel
