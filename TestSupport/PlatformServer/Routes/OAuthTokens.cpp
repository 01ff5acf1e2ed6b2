/*
 * Issues random tokens and remembers them in two sets that later checks look up. A password grant
 * adds to both, while a refresh looks in one and adds to the other. Expiring clears just the
 * access tokens, so a client can recover through a refresh. One mutex guards the sets and the
 * required flag, which does not influence isValidAccessToken.
 */
#include "TestSupport/PlatformServer/Routes/OAuthTokens.h"

#include "TestSupport/PlatformServer/TestUser.h"

#include <random>

namespace testsupport {

namespace {

std::string randomToken() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::string token;
    // The device's range is a multiple of 16, so the remainder favors no digit.
    for (int index = 0; index < 40; ++index) token += kDigits[device() % 16];
    return token;
}

}  // namespace

std::optional<OAuthTokens::Grant> OAuthTokens::passwordGrant(const std::string& userName, const std::string& password) {
    if (userName != testuser::kUserName || password != testuser::kPassword) return std::nullopt;
    Grant grant{randomToken(), randomToken()};
    std::lock_guard lock(mutex_);
    accessTokens_.insert(grant.accessToken);
    refreshTokens_.insert(grant.refreshToken);
    return grant;
}

std::optional<std::string> OAuthTokens::refresh(const std::string& refreshToken) {
    std::lock_guard lock(mutex_);
    // The refresh token is not used up, and access tokens issued earlier stay valid beside the new
    // one.
    if (!refreshTokens_.count(refreshToken)) return std::nullopt;
    auto token = randomToken();
    accessTokens_.insert(token);
    return token;
}

bool OAuthTokens::isValidAccessToken(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return accessTokens_.count(token) > 0;
}

void OAuthTokens::expireAccessTokens() {
    std::lock_guard lock(mutex_);
    accessTokens_.clear();
}

void OAuthTokens::setRequired(bool required) {
    std::lock_guard lock(mutex_);
    required_ = required;
}

bool OAuthTokens::required() const {
    std::lock_guard lock(mutex_);
    return required_;
}

}  // namespace testsupport
