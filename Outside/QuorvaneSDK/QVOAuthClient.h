// The SDK's OAuth calls, sent through the REST client (so the traffic inspector sees them, without their
// bodies): the password grant of the login screen, the refresh grant, and the identity of the signed-in
// user. Forms are percent-encoded; nothing they carry is logged.
//
// Each completion is called exactly once, on a thread of the REST client's session.
//
// Thread safety: any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

// What a grant answered.
struct OUTSIDE_QUORVANE_SDK_EXPORT QVOAuthGrant {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    std::optional<platform::foundation::URL> instanceUrl;
    std::optional<platform::foundation::URL> identityUrl;
};

class OUTSIDE_QUORVANE_SDK_EXPORT QVOAuthError : public platform::foundation::Error {
public:
    enum class Kind {
        invalidGrant,  // wrong user name or password, or a refresh token the server no longer takes
        badAnswer,     // an answer the SDK cannot read
        unreachable,   // no answer, or an answer other than a grant or its refusal
        untrustedIdentity,  // a grant whose identity URL is not an https URL of the server or the instance
    };
    explicit QVOAuthError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    std::string description() const override;

private:
    Kind kind_;
};

class OUTSIDE_QUORVANE_SDK_EXPORT QVOAuthClient {
public:
    static constexpr const char* kTokenPath = "services/oauth2/token";
    static constexpr const char* kClientId = "QuorvaneSDK";

    using GrantCompletion = std::function<void(platform::foundation::Result<QVOAuthGrant>)>;
    using IdentityCompletion = std::function<void(platform::foundation::Result<platform::foundation::JSON>)>;

    QVOAuthClient() = delete;

    // Trades the user name and password for tokens at `server`'s token endpoint.
    static void passwordGrant(QVRestAPI& rest, const platform::foundation::URL& server, const std::string& userName,
                              const std::string& password, GrantCompletion completion);
    // Trades `refreshToken` for a new access token at `instance`'s token endpoint.
    static void refresh(QVRestAPI& rest, const platform::foundation::URL& instance, const std::string& refreshToken,
                        GrantCompletion completion);
    // The identity document at `grant`'s identity URL, asked for with its access token. The token goes only
    // to an https URL without user info on the origin of `server` (the address the user signed in to) or
    // of the grant's instance URL when that is https: any other identity URL fails with untrustedIdentity,
    // a grant without one with badAnswer, and nothing is sent.
    static void identity(QVRestAPI& rest, const QVOAuthGrant& grant, const platform::foundation::URL& server,
                         IdentityCompletion completion);
};

}  // namespace outside::quorvanesdk
