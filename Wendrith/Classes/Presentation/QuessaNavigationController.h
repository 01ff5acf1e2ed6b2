// The navigation controller of one tab: large titles in 24-point semibold system type, a profile button
// ("userProfilePhoto") at the left of the tab's root screen that opens the profile menu in a side drawer,
// and the branding of the registry's "BrandingService" applied whenever it is about to appear.
//
// It is its own delegate. The drawer's transitioning delegate is kept here, because the presented menu
// holds it only weakly; each menu shown replaces it.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/NavigationController.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"
#include "Wendrith/Classes/AppFeedbackManaging.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/AppLauncherManaging.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Classes/UserManaging.h"
#include "Wendrith/Export.h"

#include <memory>

namespace platform::ui {
class TransitioningDelegate;
}

namespace pellimore {
class BrandingService;
}

namespace wendrith {

class WENDRITH_EXPORT QuessaNavigationController : public platform::ui::NavigationController,
                                                   public platform::ui::NavigationControllerDelegate {
public:
    // Made with platform::ui::make. The host delegate is held weakly: the host owns it.
    QuessaNavigationController(std::shared_ptr<UserManaging> userManaging,
                               std::shared_ptr<ServicesManaging> servicesManager,
                               std::shared_ptr<tessaline::Navigation> navigator,
                               std::shared_ptr<platform::ui::ViewController> rootVC,
                               std::shared_ptr<AppLauncherManaging> appLauncherManager,
                               std::shared_ptr<AppFeedbackManaging> appFeedbackManager,
                               std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                               std::weak_ptr<AppHostDelegate> appHostDelegate);

    // The shell navigator handed to the profile menu; none makes the menu use a navigator of its own.
    std::shared_ptr<tessaline::Navigation> navigator;
    // The drawer transition of the profile menu shown last.
    std::shared_ptr<platform::ui::TransitioningDelegate> transitionDelegate;

    void didInit() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The profile button's action: presents the profile menu in a new side drawer, animated.
    void showProfileMenu();
    // Gives the root screen, about to be shown, the profile button unless it has a left item of its own.
    void willShow(platform::ui::NavigationController& navigation, platform::ui::ViewController& shown,
                  bool animated) override;

private:
    void addProfileMenuButtonTo(platform::ui::ViewController& viewController);
    std::shared_ptr<pellimore::BrandingService> brandingService() const;
    void applyBranding();

    std::shared_ptr<UserManaging> userManaging_;
    std::shared_ptr<ServicesManaging> servicesManager_;
    std::shared_ptr<AppLauncherManaging> appLauncherManager_;
    std::shared_ptr<AppFeedbackManaging> appFeedbackManager_;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::weak_ptr<AppHostDelegate> appHostDelegate_;
};

}  // namespace wendrith
