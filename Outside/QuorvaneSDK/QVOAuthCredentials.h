// The OAuth credentials of one signed-in account: where its org lives (instance, API and community URLs,
// the service domains) and the access token that authenticates REST calls.
//
// The URLs and domains are fixed when the credentials are made. The access token may be replaced at any
// time (a session refresh); readers always see the latest token, so objects that keep the credentials
// pick up a refreshed token without being made again. The token is a secret: it is never logged and
// never written anywhere by this type.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/URL.h"

#include <mutex>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVOAuthCredentials {
public:
    struct Endpoints {
        std::optional<platform::foundation::URL> instanceUrl;
        std::optional<platform::foundation::URL> apiUrl;
        std::optional<platform::foundation::URL> communityUrl;
        // Host names (or URLs) of the org's service domains, as the login answer gives them.
        std::optional<std::string> vxDomain;
        std::optional<std::string> velmoraDomain;
        std::optional<std::string> contentDomain;
    };

    QVOAuthCredentials(Endpoints endpoints, std::optional<std::string> accessToken);
    QVOAuthCredentials(const QVOAuthCredentials&) = delete;
    QVOAuthCredentials& operator=(const QVOAuthCredentials&) = delete;

    const std::optional<platform::foundation::URL>& instanceUrl() const { return endpoints_.instanceUrl; }
    const std::optional<platform::foundation::URL>& apiUrl() const { return endpoints_.apiUrl; }
    const std::optional<platform::foundation::URL>& communityUrl() const { return endpoints_.communityUrl; }
    const std::optional<std::string>& vxDomain() const { return endpoints_.vxDomain; }
    const std::optional<std::string>& velmoraDomain() const { return endpoints_.velmoraDomain; }
    const std::optional<std::string>& contentDomain() const { return endpoints_.contentDomain; }

    // The current access token; nothing when the account has none (signed out, revoked).
    std::optional<std::string> accessToken() const;
    // Replaces the token (a refresh), or removes it (a logout).
    void setAccessToken(std::optional<std::string> token);

    // The refresh token the login gave, which the REST client trades for a new access token once when the
    // current one is refused; a secret like the access token.
    std::optional<std::string> refreshToken() const;
    void setRefreshToken(std::optional<std::string> token);

private:
    const Endpoints endpoints_;
    mutable std::mutex mutex_;
    std::optional<std::string> accessToken_;
    std::optional<std::string> refreshToken_;
};

}  // namespace outside::quorvanesdk
