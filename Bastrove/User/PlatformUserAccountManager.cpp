/*
 * Turns the SDK's current account into a Z1User snapshot and funnels both public logouts into one
 * private routine. The snapshot keeps its account, so logging that user out later targets the same
 * account, whoever is current by then.
 */
#include "Bastrove/User/PlatformUserAccountManager.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace bastrove {

PlatformUserAccountManager::PlatformUserAccountManager(outside::quorvanesdk::QVUserAccountManager& uam) : uam_(uam) {}

std::optional<Z1User> PlatformUserAccountManager::z1CurrentUser() const {
    auto account = uam_.currentUser();
    if (!account) return std::nullopt;
    const auto& identity = account->idData();
    // communityId and firstName are not checked: Z1User holds them as optionals, so an account
    // without them still yields a user.
    if (account->userId().empty() || account->orgId().empty() || identity.userName.empty() ||
        identity.displayName.empty()) {
        return std::nullopt;
    }
    return Z1User{account,           account->userId(),    account->orgId(),  identity.communityId,
                  identity.userName, identity.displayName, identity.firstName};
}

void PlatformUserAccountManager::logout(const Z1User& user, const std::string& reason) {
    logout(user.basekitUserAccount, reason);
}

// The account is fetched once, before the notification, so an observer that changes the current
// user does not change which account is logged out.
void PlatformUserAccountManager::logout(const std::string& reason) { logout(uam_.currentUser(), reason); }

void PlatformUserAccountManager::logout(const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& account,
                                        const std::string& reason) {
    outside::quorvanesdk::QVSDKLogger::shared(kLoggerComponent)
        ->info("[AuditLogout] - Logged out due to: '" + reason + "'.");
    // The match is exact: "userInitiatedLogout" or an empty reason still posts.
    if (reason != userInitiatedLogoutReason) {
        platform::foundation::NotificationCenter::defaultCenter().post(kProgrammaticLogoutNotification,
                                                                       platform::foundation::JSON{{"reason", reason}});
    }
    if (account) uam_.logout(account);
}

}  // namespace bastrove
