/*
 * Assembles the profile menu and shows it over the presenter. The dismiss action goes into the
 * menu component, the component into a hosting controller, and that controller into the
 * transition, so each step needs the one before it. Presentation comes last, when the style and
 * the transition are both in place.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuDrawer.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/ViewController.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenu.h"

namespace wendrith {

namespace dc = platform::declarative;
namespace ui = platform::ui;

std::shared_ptr<OfflineDrawerTransitioningDelegate> presentProfileMenu(
    const std::shared_ptr<ui::ViewController>& presenter, const ApplicationAPI& applicationAPI,
    std::shared_ptr<ServicesManaging> servicesManager, std::shared_ptr<tessaline::Navigation> navigator,
    std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<AppHostDelegate> appHostDelegate) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The weak pointer keeps a retained menu action from prolonging the presenter's life; once the
    // presenter is gone, the action does nothing.
    auto dismiss = [weak = std::weak_ptr<ui::ViewController>(presenter)] {
        if (auto self = weak.lock()) self->dismiss(true);
    };
    auto menu = ui::make<dc::HostingController>(dc::component<ProfileMenu>(
        applicationAPI.userManager, std::move(servicesManager), std::move(navigator), applicationAPI.appLauncherManager,
        applicationAPI.appFeedbackManager, std::move(platformAPI), std::move(appHostDelegate), std::move(dismiss)));
    menu->setModalPresentationStyle(ui::ModalPresentationStyle::custom);
    auto transition = std::make_shared<OfflineDrawerTransitioningDelegate>(menu, presenter);
    menu->setTransitioningDelegate(transition);
    presenter->present(menu, true);
    return transition;
}

}  // namespace wendrith
