// The tokens the platform server's OAuth routes issued: random access and refresh tokens of the test
// user, whether they are still valid, and the switch that makes the REST routes require them. Internal to
// the platform server.
//
// Thread safety: any thread.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace testsupport {

class OAuthTokens {
public:
    struct Grant {
        std::string accessToken;
        std::string refreshToken;
    };

    // A new grant when `userName` and `password` are the test user's; nothing otherwise.
    std::optional<Grant> passwordGrant(const std::string& userName, const std::string& password);
    // A new access token for a refresh token this server issued; nothing otherwise.
    std::optional<std::string> refresh(const std::string& refreshToken);
    bool isValidAccessToken(const std::string& token) const;
    // Every access token issued so far stops being valid; refresh tokens stay valid.
    void expireAccessTokens();

    void setRequired(bool required);
    bool required() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> accessTokens_;
    std::set<std::string> refreshTokens_;
    bool required_ = false;
};

}  // namespace testsupport
