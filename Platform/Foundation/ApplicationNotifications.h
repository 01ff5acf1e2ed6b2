// Names of the notifications the application posts on NotificationCenter::defaultCenter() as it leaves
// and re-enters the foreground, goes to the background or runs short of memory (no sender, no user info).
// Linux sends no memory warning: only tests and hosts post it.
//
// Thread safety: constants.
#pragma once

namespace platform::foundation {

inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActive";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActive";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackground";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";

}  // namespace platform::foundation
