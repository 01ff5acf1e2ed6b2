// The process-wide keeper of the signed-in user account.
//
// The host (or a test) sets the current account after login and clears it at logout; everything that
// needs the user (the REST client, the icon network, the observability client) asks `currentUser()`.
// Every change of the current account is reported as kCurrentUserDidChangeNotification on the foundation
// layer's default notification centre, posted on the changing thread after the manager's lock is released,
// with the manager as sender.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <memory>
#include <mutex>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVUserAccountManager {
public:
    static constexpr const char* kCurrentUserDidChangeNotification = "QVCurrentUserDidChange";

    // The one manager of the process.
    static QVUserAccountManager& shared();

    QVUserAccountManager() = default;
    QVUserAccountManager(const QVUserAccountManager&) = delete;
    QVUserAccountManager& operator=(const QVUserAccountManager&) = delete;

    // The signed-in account, or null when nobody is signed in.
    std::shared_ptr<QVUserAccount> currentUser() const;
    // Makes `account` the signed-in account; null signs out. Reports the change when the account differs.
    void setCurrentUser(std::shared_ptr<QVUserAccount> account);
    // Logs `account` out: when it is the signed-in account, nobody is signed in afterwards, the kept
    // account is forgotten and the change is reported; another account (or null) changes nothing.
    void logout(const std::shared_ptr<QVUserAccount>& account);

private:
    void reportChange();

    mutable std::mutex mutex_;
    std::shared_ptr<QVUserAccount> currentUser_;
};

}  // namespace outside::quorvanesdk
