// The process-wide keeper of the signed-in user account.
//
// The host (or a test) sets the current account after login and clears it at logout; everything that
// needs the user (the REST client, the icon network, the observability client) asks `currentUser()`.
// Every change of the current account is reported as kCurrentUserDidChangeNotification on the foundation
// layer's default notification centre, posted on the changing thread after the manager's locks are
// released, with the manager as sender.
//
// The shared manager's account is the one the SDK's process-wide parts serve, so its changes also end
// what the previous account left in the process, before they are reported: the traffic inspector is
// cleared (requests still under way leave no record), every SDK logger forgets its entries and the log
// files are the next account's own (QVFileLogger), and the previous account's shared document stores are
// closed (QVVaultlyn). A logout goes further: that account's store files and log files are removed and
// its tokens forgotten. A manager made apart (a test's) only keeps its account.
//
// Thread safety: all methods may be called from any thread at the same time; changes of the account are
// made one at a time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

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
    // Makes `account` the signed-in account; null signs out. Ends the previous account's session (see
    // above) and reports the change when the account differs.
    void setCurrentUser(std::shared_ptr<QVUserAccount> account);
    // Logs `account` out: when it is the signed-in account, nobody is signed in afterwards, the kept
    // account is forgotten, the account's stores, logs and tokens are removed and the change is reported;
    // another account (or null) changes nothing.
    void logout(const std::shared_ptr<QVUserAccount>& account);
    // A session refresh of `account`: when it is still the signed-in account, its credentials take
    // `accessToken` (and `refreshToken`, when the refresh rotated it) and the kept account is saved with
    // them; returns true. Otherwise (it signed out or another account signed in) changes nothing and
    // returns false, so a late refresh never brings a departed account's tokens back.
    bool refreshCredentials(const std::shared_ptr<QVUserAccount>& account, std::string accessToken,
                            std::optional<std::string> refreshToken);

private:
    // Makes `account` current; returns the previous account, or nothing when `account` is current
    // already. REQUIRES: changeMutex_ held.
    std::optional<std::shared_ptr<QVUserAccount>> exchange(std::shared_ptr<QVUserAccount> account);
    // Ends what `previous` left behind when `next` takes over. REQUIRES: changeMutex_ held.
    static void endSession(const std::shared_ptr<QVUserAccount>& previous, const std::shared_ptr<QVUserAccount>& next,
                           bool loggedOut);
    void reportChange();

    explicit QVUserAccountManager(bool servesProcess) : servesProcess_(servesProcess) {}

    const bool servesProcess_ = false;  // the shared manager
    // Held across a whole change of account, its clean-up included, and across a refresh's save.
    std::mutex changeMutex_;
    mutable std::mutex mutex_;  // guards currentUser_
    std::shared_ptr<QVUserAccount> currentUser_;
};

}  // namespace outside::quorvanesdk
