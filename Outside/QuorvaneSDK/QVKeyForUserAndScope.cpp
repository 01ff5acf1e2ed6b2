#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"

#include "Platform/Security/SHA256.h"

namespace outside::quorvanesdk {

std::optional<std::string> QVKeyForUserAndScope(const std::shared_ptr<QVUserAccount>& user, int scope) {
    if (!user || user->userId().empty() || user->orgId().empty()) return std::nullopt;
    // Each part is length-prefixed so that no two different triples give the same input.
    std::string input;
    for (const auto& part : {user->orgId(), user->userId(), std::to_string(scope)}) {
        input += std::to_string(part.size()) + ":" + part;
    }
    return platform::security::SHA256::hexHash(input);
}

}  // namespace outside::quorvanesdk
