#include "Outside/QuorvaneSDK/QVUserAccountManager.h"

#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <utility>

namespace outside::quorvanesdk {

QVUserAccountManager& QVUserAccountManager::shared() {
    // Never destroyed: other singletons may still ask for the user while the process exits.
    static auto* manager = new QVUserAccountManager();
    return *manager;
}

std::shared_ptr<QVUserAccount> QVUserAccountManager::currentUser() const {
    std::lock_guard lock(mutex_);
    return currentUser_;
}

void QVUserAccountManager::setCurrentUser(std::shared_ptr<QVUserAccount> account) {
    {
        std::lock_guard lock(mutex_);
        if (currentUser_ == account) return;
        currentUser_ = std::move(account);
    }
    reportChange();
}

void QVUserAccountManager::logout(const std::shared_ptr<QVUserAccount>& account) {
    {
        std::lock_guard lock(mutex_);
        if (!account || currentUser_ != account) return;
        currentUser_.reset();
    }
    QVAccountStore::remove();  // a logged-out user is not signed in again from the kept account
    reportChange();
}

void QVUserAccountManager::reportChange() {
    platform::foundation::NotificationCenter::defaultCenter().post(kCurrentUserDidChangeNotification, nullptr, this);
}

}  // namespace outside::quorvanesdk
