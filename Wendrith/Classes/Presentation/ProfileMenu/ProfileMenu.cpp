/*
 * Gathers the menu's collaborators and hands them on to the options list, which body wraps as one
 * accessibility container.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenu.h"

#include "Platform/Declarative/Builders.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsList.h"

namespace wendrith {

namespace dc = platform::declarative;

// The parameters have the same names as the fields, so each std::move in the initialiser list
// takes from the parameter. Code added to the constructor's body would see those emptied
// parameters, not the fields.
ProfileMenu::ProfileMenu(std::shared_ptr<UserManaging> userManaging, std::shared_ptr<ServicesManaging> servicesManager,
                         std::shared_ptr<tessaline::Navigation> navigator,
                         std::shared_ptr<AppLauncherManaging> appLauncherManager,
                         std::shared_ptr<AppFeedbackManaging> appFeedbackManager,
                         std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                         std::shared_ptr<AppHostDelegate> appHostDelegate, std::function<void()> dismiss)
    : userManaging(std::move(userManaging)),
      servicesManager(std::move(servicesManager)),
      navigator(std::move(navigator)),
      appLauncherManager(std::move(appLauncherManager)),
      appFeedbackManager(std::move(appFeedbackManager)),
      platformAPI(std::move(platformAPI)),
      appHostDelegate(std::move(appHostDelegate)),
      dismiss(std::move(dismiss)) {}

dc::Element ProfileMenu::body(dc::BuildContext&) const {
    // The argument order differs from this type's constructor: navigator follows platformAPI, and
    // dismiss comes before appHostDelegate. The fields are passed without a move, so body can be
    // built again.
    return dc::component<ProfileMenuOptionsList>(userManaging, servicesManager, appLauncherManager, appFeedbackManager,
                                                 platformAPI, navigator, dismiss, appHostDelegate)
        .accessibilityElement(dc::ChildBehavior::contain)
        .accessibilityIdentifier("profileMenu");
}

}  // namespace wendrith
