// The SDK's per-user key: a stable text that identifies one account for one scope, the same for the same
// account and scope on every call and in every launch, and different for another account or scope. It
// reveals neither id: it is the hexadecimal SHA-256 digest of the org id, the user id and the scope.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <memory>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

// The scope of what a user keeps on the device (document stores, log files): its key names the user's
// data folder.
inline constexpr int kQVUserDataScope = 1;

// The key of `user` for `scope`; nothing for a null account or one without a user or org id.
OUTSIDE_QUORVANE_SDK_EXPORT std::optional<std::string> QVKeyForUserAndScope(const std::shared_ptr<QVUserAccount>& user,
                                                                            int scope);

}  // namespace outside::quorvanesdk
