/*
 * Keeps an account's two replaceable tokens behind one mutex, while the endpoints are set once and
 * read without it. Getters return copies taken under the lock, so a caller's token stays intact
 * when another thread replaces it.
 */
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"

#include <utility>

namespace outside::quorvanesdk {

// The refresh token starts absent, so the REST client attempts no refresh until setRefreshToken
// has supplied one.
QVOAuthCredentials::QVOAuthCredentials(Endpoints endpoints, std::optional<std::string> accessToken)
    : endpoints_(std::move(endpoints)), accessToken_(std::move(accessToken)) {}

std::optional<std::string> QVOAuthCredentials::accessToken() const {
    std::lock_guard lock(mutex_);
    return accessToken_;
}

void QVOAuthCredentials::setAccessToken(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    accessToken_ = std::move(token);
}

std::optional<std::string> QVOAuthCredentials::refreshToken() const {
    std::lock_guard lock(mutex_);
    return refreshToken_;
}

void QVOAuthCredentials::setRefreshToken(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    refreshToken_ = std::move(token);
}

}  // namespace outside::quorvanesdk
