// The application's local notifications: the user's permission, the delivered notifications and the
// application badge. Delivery is recorded, not shown: tests and the host list what was delivered and
// may simulate a tap through the response handler.
//
// A request added while notifications are authorised is delivered at once (no triggers are simulated);
// its badge, when set, becomes the application badge. Requests added without authorisation are
// refused with NotificationError(notAuthorized). The simulated user's answer to the authorisation
// request is set with setAuthorizationAnswer (granted by default).
//
// Thread safety: every operation may be called from any thread. Completions are called on the calling
// thread before the operation returns.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Notifications/Export.h"
#include "Platform/Notifications/NotificationRequest.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::notifications {

class PLATFORM_NOTIFICATIONS_EXPORT UserNotificationCenter {
public:
    enum class AuthorizationStatus { notDetermined, denied, authorized };
    // Options of requestAuthorization, combinable as a bit set.
    static constexpr unsigned kBadge = 1, kSound = 2, kAlert = 4;

    using AuthorizationCompletion = std::function<void(bool granted, foundation::ErrorPtr error)>;
    using AddCompletion = std::function<void(foundation::ErrorPtr error)>;
    // Called with a delivered notification's request when the user taps it.
    using ResponseHandler = std::function<void(const NotificationRequest& request)>;

    UserNotificationCenter() = default;
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // The process-wide centre.
    static UserNotificationCenter& current();

    // Asks the user once; later requests answer with the first answer.
    void requestAuthorization(unsigned options, AuthorizationCompletion completion);
    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationAnswer(bool granted);

    // Delivers `request` (see the header comment); `completion`, when given, gets the refusal or null.
    void add(const NotificationRequest& request, AddCompletion completion = nullptr);
    std::vector<NotificationRequest> deliveredNotifications() const;
    void removeAllDeliveredNotifications();

    long applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(long number);

    void setResponseHandler(ResponseHandler handler);
    // Simulates a tap on the delivered notification `identifier`. Returns false when none was delivered
    // under it or no handler is set.
    bool simulateTap(const std::string& identifier);

private:
    mutable std::mutex mutex_;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    bool answer_ = true;
    std::vector<NotificationRequest> delivered_;
    long badge_ = 0;
    ResponseHandler responseHandler_;
};

}  // namespace platform::notifications
