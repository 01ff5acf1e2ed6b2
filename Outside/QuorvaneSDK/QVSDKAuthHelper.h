// Signing in: loginIfRequired gets a signed-in user, from the current account, else the account kept
// from an earlier launch (QVAccountStore), else through the SDK's login screen, presented over the key
// window's topmost screen (or, when the key window has no root yet, its root until the sign-in, after
// which the window has no root again). A user signed in on the screen becomes the current account and
// is kept.
//
// registerBlockForCurrentUserChangeNotifications(handler) runs the handler after each change of the
// current account (sign-in, logout) and after each post of kQVNotificationUserDidSwitch, on the posting
// thread.
//
// Thread safety: loginIfRequired and logout on the main thread; registering from any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <functional>
#include <string>

namespace outside::quorvanesdk {

// Posted (with no object) to make the application rebuild itself for the current user.
inline constexpr const char* kQVNotificationUserDidSwitch = "QVNotificationUserDidSwitch";

class OUTSIDE_QUORVANE_SDK_EXPORT QVSDKAuthHelper {
public:
    QVSDKAuthHelper() = delete;

    // The address the login screen starts with.
    static void setLoginServerURL(std::string url);

    // Calls `completion` once, on the main queue, as soon as a user is signed in (see above); never while
    // nobody is. A call while the screen is up waits for that screen. REQUIRES: main thread; a key window,
    // without a root or with one that can present the screen, when it must be shown (else throws
    // std::logic_error and calls nothing).
    static void loginIfRequired(std::function<void()> completion);

    static void registerBlockForCurrentUserChangeNotifications(std::function<void()> handler);

    // Signs the current user out and forgets the kept account. REQUIRES: main thread.
    static void logout();
};

}  // namespace outside::quorvanesdk
