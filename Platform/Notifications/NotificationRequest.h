// A local notification to deliver: its identifier and content. Without a trigger it is delivered at
// once.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Notifications/Export.h"

#include <map>
#include <optional>
#include <string>

namespace platform::notifications {

struct PLATFORM_NOTIFICATIONS_EXPORT NotificationContent {
    enum class Sound { none, defaultSound };

    std::string title;
    std::string body;
    std::map<std::string, std::string> userInfo;
    Sound sound = Sound::none;
    // The application badge to show once delivered; absent leaves the badge as it is.
    std::optional<long> badge;
    std::string categoryIdentifier;

    bool operator==(const NotificationContent&) const = default;
};

struct PLATFORM_NOTIFICATIONS_EXPORT NotificationRequest {
    std::string identifier;
    NotificationContent content;

    bool operator==(const NotificationRequest&) const = default;
};

}  // namespace platform::notifications
