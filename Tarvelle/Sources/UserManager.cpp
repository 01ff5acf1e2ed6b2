/*
 * Carries out the shell's two user commands, each asserting the main thread before it touches
 * anything. Logout works through the container, the network monitor and the account manager in
 * that order, while the details screen depends on finding a navigation controller to push onto.
 */
#include "Tarvelle/Sources/UserManager.h"

#include "Bastrove/User/PlatformUserAccountManager.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/PresentingViewController.h"
#include "Tarvelle/Sources/Protocols/ApplicationResetting.h"
#include "Tarvelle/Sources/Views/UserDetailsView.h"

namespace tarvelle {

UserManager::UserManager(std::shared_ptr<bastrove::PlatformUserAccountManager> userAccountManager,
                         ApplicationResetting& container)
    : userAccountManager_(std::move(userAccountManager)), container_(container) {}

void UserManager::logout() {
    DISPATCH_ASSERT_MAIN_THREAD();
    container_.reset(false);
    NetworkMonitor::shared()->stop();
    // The SDK logout is called either way: with a current user for that account, otherwise through
    // the overload that takes only a reason.
    if (const auto user = userAccountManager_->z1CurrentUser()) {
        userAccountManager_->logout(*user, kCurrentUserLogoutReason);
    } else {
        userAccountManager_->logout(kLogoutReason);
    }
}

void UserManager::showChangeAccount() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // wendrithApp is weak, so lock() may pass on a null application. No presenter, or a presenter
    // without a navigation controller, ends in the silent return below.
    const auto presenting = presentingViewController(wendrithApp.lock());
    const auto navigation = presenting ? presenting->navigationController() : nullptr;
    if (!navigation) return;
    navigation->push(platform::ui::make<platform::declarative::HostingController>(
                                       platform::declarative::component<UserDetailsView>()),
                     true);
}

}  // namespace tarvelle
