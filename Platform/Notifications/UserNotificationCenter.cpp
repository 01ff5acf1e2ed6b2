/*
 * Keeps the permission, the delivered requests, the badge and the tap handler under one mutex, so
 * other threads see an add change the list and the badge in one step. The permission leaves
 * notDetermined once, and add accepts requests only when it became authorized. Completions and the
 * tap handler run after the lock is released, because they may call the centre again and the mutex
 * is not recursive.
 */
#include "Platform/Notifications/UserNotificationCenter.h"

#include "Platform/Notifications/NotificationError.h"

#include <algorithm>

namespace platform::notifications {

UserNotificationCenter& UserNotificationCenter::current() {
    static auto* center = new UserNotificationCenter();  // never destroyed: any thread may call it, also during exit
    return *center;
}

// The options do not affect the answer, and the error passed on is null even when permission is
// denied.
void UserNotificationCenter::requestAuthorization(unsigned, AuthorizationCompletion completion) {
    bool granted = false;
    {
        std::lock_guard guard(mutex_);
        // Only the first request reads answer_; once the status is settled, setAuthorizationAnswer
        // no longer changes it.
        if (status_ == AuthorizationStatus::notDetermined) {
            status_ = answer_ ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        }
        granted = status_ == AuthorizationStatus::authorized;
    }
    if (completion) completion(granted, nullptr);
}

UserNotificationCenter::AuthorizationStatus UserNotificationCenter::authorizationStatus() const {
    std::lock_guard guard(mutex_);
    return status_;
}

void UserNotificationCenter::setAuthorizationAnswer(bool granted) {
    std::lock_guard guard(mutex_);
    answer_ = granted;
}

void UserNotificationCenter::add(const NotificationRequest& request, AddCompletion completion) {
    foundation::ErrorPtr error;
    {
        std::lock_guard guard(mutex_);
        // Tested before the permission, so an empty identifier gives invalidRequest even when
        // notifications are not authorised.
        if (request.identifier.empty()) {
            error = foundation::makeError(NotificationError(NotificationError::Code::invalidRequest));
        } else if (status_ != AuthorizationStatus::authorized) {
            error = foundation::makeError(NotificationError(NotificationError::Code::notAuthorized));
        } else {
            // A repeated identifier replaces the old entry and moves to the end: adding A, B, then
            // A leaves B, A. Identifiers thus stay unique, so simulateTap has at most one match.
            std::erase_if(delivered_, [&](const auto& old) { return old.identifier == request.identifier; });
            delivered_.push_back(request);
            // A badge of 0 counts as present and sets the number to 0; only an absent one leaves
            // it.
            if (request.content.badge) badge_ = *request.content.badge;
        }
    }
    if (completion) completion(error);
}

std::vector<NotificationRequest> UserNotificationCenter::deliveredNotifications() const {
    std::lock_guard guard(mutex_);
    return delivered_;
}

// The badge number stays as it was.
void UserNotificationCenter::removeAllDeliveredNotifications() {
    std::lock_guard guard(mutex_);
    delivered_.clear();
}

long UserNotificationCenter::applicationIconBadgeNumber() const {
    std::lock_guard guard(mutex_);
    return badge_;
}

void UserNotificationCenter::setApplicationIconBadgeNumber(long number) {
    std::lock_guard guard(mutex_);
    badge_ = number;
}

void UserNotificationCenter::setResponseHandler(ResponseHandler handler) {
    std::lock_guard guard(mutex_);
    responseHandler_ = std::move(handler);
}

bool UserNotificationCenter::simulateTap(const std::string& identifier) {
    ResponseHandler handler;
    std::optional<NotificationRequest> request;
    {
        std::lock_guard guard(mutex_);
        auto found = std::find_if(delivered_.begin(), delivered_.end(),
                                  [&](const auto& delivered) { return delivered.identifier == identifier; });
        if (found == delivered_.end() || !responseHandler_) return false;
        // Both are copied under the lock, so the call below still works if another thread changes
        // the handler or clears the list.
        handler = responseHandler_;
        request = *found;
    }
    handler(*request);
    return true;
}

}  // namespace platform::notifications
