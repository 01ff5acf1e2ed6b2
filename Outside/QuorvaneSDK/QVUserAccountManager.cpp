#include "Outside/QuorvaneSDK/QVUserAccountManager.h"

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
    std::lock_guard lock(mutex_);
    currentUser_ = std::move(account);
}

}  // namespace outside::quorvanesdk
