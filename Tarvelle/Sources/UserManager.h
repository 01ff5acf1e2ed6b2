// The shell's user commands: logout (the application is reset without a rebuild, the network monitor
// stopped and the user logged out of the SDK, whose login screen then shows) and the account details
// screen.
//
// Thread safety: main thread.
#pragma once

#include "Tarvelle/Export.h"
#include "Wendrith/Classes/UserManaging.h"

#include <memory>

namespace bastrove {
class PlatformUserAccountManager;
}

namespace tarvelle {

class ApplicationResetting;
class ConfigurableApplication;

class TARVELLE_EXPORT UserManager : public wendrith::UserManaging {
public:
    static constexpr const char* kCurrentUserLogoutReason = "User Initiated";
    static constexpr const char* kLogoutReason = "User initiated";

    // `container` must outlive the manager.
    UserManager(std::shared_ptr<bastrove::PlatformUserAccountManager> userAccountManager,
                ApplicationResetting& container);
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    void logout() override;
    // Pushes the account details, animated, on the navigation controller of the presenting view
    // controller; nothing without one.
    void showChangeAccount() override;

    std::weak_ptr<ConfigurableApplication> wendrithApp;

private:
    const std::shared_ptr<bastrove::PlatformUserAccountManager> userAccountManager_;
    ApplicationResetting& container_;
};

}  // namespace tarvelle
