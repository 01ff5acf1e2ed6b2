/*
 * Gives each refusal code its own sentence.
 */
#include "Platform/Notifications/NotificationError.h"

namespace platform::notifications {

std::string NotificationError::description() const {
    switch (code_) {
        case Code::notAuthorized: return "Notifications are not allowed for this application.";
        case Code::invalidRequest: return "The notification request has no identifier.";
    }
    // Reached only when code_ holds a value outside the enum, as a cast could give.
    return "The notification request failed.";
}

}  // namespace platform::notifications
