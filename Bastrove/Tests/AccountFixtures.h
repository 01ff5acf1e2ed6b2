// Accounts for the tests: an SDK account with the given ids and identity data.
#pragma once

#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <memory>
#include <string>

namespace bastrove::testing {

inline std::shared_ptr<outside::quorvanesdk::QVUserAccount> makeAccount(
    const std::string& userId, const std::string& orgId, outside::quorvanesdk::QVIdentityData idData = {}) {
    using outside::quorvanesdk::QVOAuthCredentials;
    auto credentials = std::make_shared<QVOAuthCredentials>(
        QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString("https://org.example.test/"), std::nullopt,
                                      std::nullopt, "vx.example.test", std::nullopt, std::nullopt},
        "token");
    return std::make_shared<outside::quorvanesdk::QVUserAccount>(userId, orgId, credentials, std::move(idData));
}

}  // namespace bastrove::testing
