// The host's view of the SDK's account manager: the signed-in user as a Z1User, and logout with an audit
// line and, for logouts the user did not ask for, the programmatic-logout notification.
//
// Thread safety: any thread. A logout's notification observers run on the calling thread.
#pragma once

#include "Bastrove/Export.h"
#include "Bastrove/User/Z1User.h"

#include <optional>
#include <string>
#include <string_view>

namespace outside::quorvanesdk {
class QVUserAccountManager;
}

namespace bastrove {

class BASTROVE_EXPORT PlatformUserAccountManager {
public:
    // The reason the account manager itself gives when the user logs out; such a logout posts nothing.
    static constexpr std::string_view userInitiatedLogoutReason = "UserInitiatedLogout";
    static constexpr const char* kProgrammaticLogoutNotification = "QVMZProgrammaticLogout";
    static constexpr const char* kLoggerComponent = "Bastrove";

    // Wraps `uam`, which must outlive this object (the host passes QVUserAccountManager::shared()).
    explicit PlatformUserAccountManager(outside::quorvanesdk::QVUserAccountManager& uam);
    PlatformUserAccountManager(const PlatformUserAccountManager&) = delete;
    PlatformUserAccountManager& operator=(const PlatformUserAccountManager&) = delete;

    // The signed-in user; nothing when nobody is signed in or the account lacks its user id, org id, user
    // name or display name.
    std::optional<Z1User> z1CurrentUser() const;

    // Logs `user` out, in this order: the audit line "[AuditLogout] - Logged out due to: '<reason>'." to the
    // SDK logger of kLoggerComponent (info); unless `reason` is userInitiatedLogoutReason, the notification
    // kProgrammaticLogoutNotification on the default notification centre with user info {"reason": reason};
    // the SDK's logout of the user's account (which reports the user change when it was signed in).
    void logout(const Z1User& user, const std::string& reason);
    // The same for the signed-in user; with nobody signed in, only the line and the notification.
    void logout(const std::string& reason);

private:
    void logout(const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& account, const std::string& reason);

    outside::quorvanesdk::QVUserAccountManager& uam_;
};

}  // namespace bastrove
