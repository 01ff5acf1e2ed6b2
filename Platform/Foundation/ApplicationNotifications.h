// Names of the notifications the application posts on NotificationCenter::defaultCenter() as it leaves
// and re-enters the foreground (no sender, no user info).
//
// Thread safety: constants.
#pragma once

namespace platform::foundation {

inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActive";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActive";

}  // namespace platform::foundation
