// The signed-in user as the host reads it: the SDK's account with the ids and names the login gave.
#pragma once

#include "Bastrove/Export.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <memory>
#include <optional>
#include <string>

namespace bastrove {

struct BASTROVE_EXPORT Z1User {
    std::shared_ptr<outside::quorvanesdk::QVUserAccount> basekitUserAccount;  // carries the instance URL
    std::string userId;
    std::string organizationId;
    std::optional<std::string> communityId;
    std::string userName;
    std::string displayName;
    std::optional<std::string> firstName;
};

}  // namespace bastrove
