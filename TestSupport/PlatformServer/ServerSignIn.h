// Signs a test user in whose instance is a running platform server: the server's certificate authority
// becomes the SDK's extra trust anchor and `accounts` gets a user with `token` as its access token.
// clearServerTrust() takes the anchor back (call it when the server stops).
//
// Thread safety: for a test's own thread; the trust anchor is process-wide.
#pragma once

#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Foundation/URL.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

inline std::shared_ptr<outside::quorvanesdk::QVUserAccount> signInToServer(
    const PlatformServer& server, outside::quorvanesdk::QVUserAccountManager& accounts, const std::string& token,
    const std::string& userId, const std::string& orgId) {
    using namespace outside::quorvanesdk;
    QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
    auto credentials = std::make_shared<QVOAuthCredentials>(
        QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString(server.baseURL()), std::nullopt,
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        token);
    auto user = std::make_shared<QVUserAccount>(userId, orgId, credentials);
    accounts.setCurrentUser(user);
    return user;
}

inline void clearServerTrust() { outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt); }

}  // namespace testsupport
