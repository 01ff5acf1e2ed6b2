// What the account details screen shows of an account: copied from the SDK's account each time the screen
// comes on screen; every field starts as none.
//
// Thread safety: main thread only (its fields are published there).
#pragma once

#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT UserDetailsModel : public platform::reactive::ObservableObject {
public:
    static constexpr const char* kLogType = "Tarvelle/UserDetailsModel";

    platform::reactive::Published<std::optional<std::string>> username{*this, std::nullopt};
    platform::reactive::Published<std::optional<std::string>> email{*this, std::nullopt};
    platform::reactive::Published<std::optional<std::string>> orgId{*this, std::nullopt};
    // The instance URL of the account's credentials, as absolute text.
    platform::reactive::Published<std::optional<std::string>> orgUrl{*this, std::nullopt};
    platform::reactive::Published<std::optional<std::string>> displayName{*this, std::nullopt};
    platform::reactive::Published<std::optional<platform::foundation::URL>> pictureUrl{*this, std::nullopt};

    // Copies `user`'s details, in field order. Without a user it logs "Could not obtain current user
    // idData." at error level and leaves the fields as they are.
    void updateDetails(const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user);
};

}  // namespace tarvelle
