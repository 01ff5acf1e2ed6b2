// One signed-in user account: who it is (user and org ids, and the identity data the login returned) and its
// OAuth credentials.
//
// Accounts are shared by reference (std::shared_ptr); the credentials object lives as long as the
// account and never changes, only its token does (see QVOAuthCredentials).
//
// Thread safety: immutable after creation apart from the credentials' token; any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"

#include <memory>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

// What the login told about the user beside the ids; empty texts where it told nothing.
struct OUTSIDE_QUORVANE_SDK_EXPORT QVIdentityData {
    std::optional<std::string> communityId;
    std::string userName;
    std::string displayName;
    std::optional<std::string> firstName;
    std::string email = {};
    std::optional<platform::foundation::URL> pictureUrl = std::nullopt;
};

class OUTSIDE_QUORVANE_SDK_EXPORT QVUserAccount {
public:
    // REQUIRES: credentials is not null (else throws std::invalid_argument).
    QVUserAccount(std::string userId, std::string orgId, std::shared_ptr<QVOAuthCredentials> credentials,
                  QVIdentityData idData = {});
    QVUserAccount(const QVUserAccount&) = delete;
    QVUserAccount& operator=(const QVUserAccount&) = delete;

    const std::string& userId() const { return userId_; }
    const std::string& orgId() const { return orgId_; }
    const std::shared_ptr<QVOAuthCredentials>& credentials() const { return credentials_; }
    const QVIdentityData& idData() const { return idData_; }

private:
    const std::string userId_;
    const std::string orgId_;
    const std::shared_ptr<QVOAuthCredentials> credentials_;
    const QVIdentityData idData_;
};

}  // namespace outside::quorvanesdk
