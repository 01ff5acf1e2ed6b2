/*
 * Swaps the current account and cleans up after the one that left. A change holds changeMutex_
 * throughout, swaps the pointer through exchange(), ends the old session when this is the shared
 * manager, and reports once the lock is gone. mutex_ covers just the pointer, so currentUser()
 * gets an answer while a clean-up is still running.
 */
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"

#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVFileLogger.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <utility>

namespace outside::quorvanesdk {

QVUserAccountManager& QVUserAccountManager::shared() {
    // Never destroyed: other singletons may still ask for the user while the process exits.
    static auto* manager = new QVUserAccountManager(true);
    return *manager;
}

std::shared_ptr<QVUserAccount> QVUserAccountManager::currentUser() const {
    std::lock_guard lock(mutex_);
    return currentUser_;
}

std::optional<std::shared_ptr<QVUserAccount>> QVUserAccountManager::exchange(std::shared_ptr<QVUserAccount> account) {
    // mutex_ is free again before endSession() runs: QVVaultlyn::sharedStore() calls currentUser()
    // while holding the stores' lock, which endSession() takes too.
    std::lock_guard lock(mutex_);
    if (currentUser_ == account) return std::nullopt;
    return std::exchange(currentUser_, std::move(account));
}

void QVUserAccountManager::setCurrentUser(std::shared_ptr<QVUserAccount> account) {
    {
        std::lock_guard change(changeMutex_);
        const auto previous = exchange(account);
        // An empty result means no change; a result holding null means nobody was signed in
        // before, which is still a change.
        if (!previous) return;
        if (servesProcess_) endSession(*previous, account, false);
    }
    // changeMutex_ is not recursive, so an observer that sets the account again would deadlock
    // inside the scope above.
    reportChange();
}

void QVUserAccountManager::logout(const std::shared_ptr<QVUserAccount>& account) {
    {
        std::lock_guard change(changeMutex_);
        if (!account || currentUser() != account) return;
        exchange(nullptr);
        QVAccountStore::remove();  // a logged-out user is not signed in again from the kept account
        if (servesProcess_) endSession(account, nullptr, true);
    }
    reportChange();
}

bool QVUserAccountManager::refreshCredentials(const std::shared_ptr<QVUserAccount>& account, std::string accessToken,
                                              std::optional<std::string> refreshToken) {
    // Held from the check to the save, so a logout cannot remove the kept account in between and
    // have it written back.
    std::lock_guard change(changeMutex_);
    if (!account || currentUser() != account) return false;
    account->credentials()->setAccessToken(std::move(accessToken));
    if (refreshToken) account->credentials()->setRefreshToken(std::move(refreshToken));
    QVAccountStore::save(*account);
    return true;
}

void QVUserAccountManager::endSession(const std::shared_ptr<QVUserAccount>& previous,
                                      const std::shared_ptr<QVUserAccount>& next, bool loggedOut) {
    // Comes before the null check because a first sign-in has no previous account but still sets
    // the log user.
    QVFileLogger::setUser(QVKeyForUserAndScope(next, kQVUserDataScope));
    if (!previous) return;
    QVTrafficInspector::shared().clear();
    QVSDKLogger::clearAll();
    if (!loggedOut) {
        QVVaultlyn::closeSharedStores(previous);
        return;
    }
    QVVaultlyn::removeUserStores(previous);
    if (const auto key = QVKeyForUserAndScope(previous, kQVUserDataScope)) QVFileLogger::removeUserLogs(*key);
    previous->credentials()->setAccessToken(std::nullopt);
    previous->credentials()->setRefreshToken(std::nullopt);
}

void QVUserAccountManager::reportChange() {
    platform::foundation::NotificationCenter::defaultCenter().post(kCurrentUserDidChangeNotification, nullptr, this);
}

}  // namespace outside::quorvanesdk
