/*
 * Wraps one tab's screens in a navigation controller that adds the profile button and the
 * registry's branding. By making itself its delegate at initialization it hears of screens about
 * to be shown and can equip the root one; that button leads back here to present the profile menu.
 * Branding is looked up afresh for the button's tint and at each appearance, so nothing of it is
 * cached. Without a branding service the controller works the same, with its default colours.
 */
#include "Wendrith/Classes/Presentation/QuessaNavigationController.h"

#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Transitioning.h"
#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuDrawer.h"
#include "Wendrith/Classes/WendrithBundle.h"
#include "Wendrith/Classes/WendrithNavigator.h"

#include <any>
#include <utility>

namespace wendrith {

namespace ui = platform::ui;

// Inside the parentheses `navigator` means the parameter, which is moved into the public member of
// the same name.
QuessaNavigationController::QuessaNavigationController(
    std::shared_ptr<UserManaging> userManaging, std::shared_ptr<ServicesManaging> servicesManager,
    std::shared_ptr<tessaline::Navigation> navigator, std::shared_ptr<ui::ViewController> rootVC,
    std::shared_ptr<AppLauncherManaging> appLauncherManager, std::shared_ptr<AppFeedbackManaging> appFeedbackManager,
    std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::weak_ptr<AppHostDelegate> appHostDelegate)
    : NavigationController(std::move(rootVC)),
      navigator(std::move(navigator)),
      userManaging_(std::move(userManaging)),
      servicesManager_(std::move(servicesManager)),
      appLauncherManager_(std::move(appLauncherManager)),
      appFeedbackManager_(std::move(appFeedbackManager)),
      platformAPI_(std::move(platformAPI)),
      appHostDelegate_(std::move(appHostDelegate)) {}

// Its own delegate from the start: a tab's first appearance may begin before its view has loaded.
void QuessaNavigationController::didInit() {
    // This can't be done in the constructor, since shared_from_this() needs an owning shared
    // pointer to exist already. The cast is dynamic because the delegate interface is a separate
    // base class, which a static cast from the controller side can't reach.
    NavigationController::didInit();
    delegate = std::dynamic_pointer_cast<ui::NavigationControllerDelegate>(shared_from_this());
}

void QuessaNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    navigationBar().prefersLargeTitles = true;
    navigationBar().largeTitleTextAttributes.font = ui::Font::system(24, ui::FontWeight::semibold);
}

void QuessaNavigationController::viewWillAppear(bool animated) {
    NavigationController::viewWillAppear(animated);
    // Repeated at each appearance, so a branding service registered after the last one is picked
    // up the next time.
    applyBranding();
}

void QuessaNavigationController::willShow(ui::NavigationController&, ui::ViewController& shown, bool) {
    // One controller on the stack means the root is being shown; with two or more the left side
    // stays free for going back. On a return to the root the count is 1 again, but the item set
    // the first time is found and no second one is made.
    if (viewControllers().size() == 1 && !shown.navigationItem().leftBarButtonItem()) addProfileMenuButtonTo(shown);
}

void QuessaNavigationController::addProfileMenuButtonTo(ui::ViewController& viewController) {
    // The template mode makes the icon take the item's tint colour. If the image isn't found the
    // item is still made, with its action and label but no picture.
    std::optional<ui::Image> image = ui::Image::named("profile-icon", wendrithBundle());
    if (image) image = image->withRenderingMode(ui::RenderingMode::alwaysTemplate);
    // The action holds this controller weakly: the controller owns its screens, they own their bar
    // items and an item owns its action, so a strong capture would close a cycle and keep them all
    // alive.
    auto item = std::make_shared<ui::BarButtonItem>(
        image, ui::BarButtonStyle::plain,
        [weakSelf = std::weak_ptr<ui::ViewController>(weak_from_this())] {
            if (auto self = std::static_pointer_cast<QuessaNavigationController>(weakSelf.lock())) {
                self->showProfileMenu();
            }
        });
    // Without a service or a button styling the tint is left unset.
    if (const auto service = brandingService()) {
        if (const auto styling = service->branding()->barButtonStyling()) item->tintColor = styling->normalColor();
    }
    item->accessibilityIdentifier = "userProfilePhoto";
    // The button shows no text, so this label is what a screen reader has to speak; the key itself
    // stands in when the main bundle has no entry for it.
    item->accessibilityLabel = platform::foundation::textOf(*platform::foundation::Bundle::main(), "MENU_TAB").value_or("MENU_TAB");
    viewController.navigationItem().setLeftBarButtonItem(std::move(item));
}

void QuessaNavigationController::showProfileMenu() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto menuNavigator = navigator;
    // The substitute goes into a local variable, so the member stays null and a new navigator is
    // made for each menu, around the tab bar controller of that moment.
    if (!menuNavigator) menuNavigator = std::make_shared<WendrithNavigator>(tabBarController(), appLauncherManager_);
    // The second member of ApplicationAPI is passed as null, and the services manager travels as
    // an argument of its own. The host is locked only here and is null if it is already gone.
    transitionDelegate = presentProfileMenu(
        shared_from_this(), ApplicationAPI{userManaging_, nullptr, appLauncherManager_, appFeedbackManager_},
        servicesManager_, std::move(menuNavigator), platformAPI_, appHostDelegate_.lock());
}

// Null when there is no registry or no such service in it; both callers check for that.
std::shared_ptr<pellimore::BrandingService> QuessaNavigationController::brandingService() const {
    const auto provider = servicesManager_->getServiceProvider();
    return provider ? provider->service<pellimore::BrandingService>(tessaline::ServiceIdentifier("BrandingService", 1))
                    : nullptr;
}

void QuessaNavigationController::applyBranding() {
    const auto service = brandingService();
    if (!service) return;
    const auto branding = service->branding();
    const auto top = topViewController();
    // std::any gives its value back only for the exact type stored, hence the cast to a shared
    // pointer to NavigationBar. With no screen on the stack the branding gets an empty value
    // instead of a bar.
    branding->applyBranding(top ? std::any(std::static_pointer_cast<ui::NavigationBar>(navigationBar().shared_from_this()))
                                : std::any());
    if (const auto styling = branding->barButtonStyling()) {
        // This sets the shared appearance of navigation bars, so its effect isn't limited to the
        // bar of this controller.
        ui::NavigationBar::appearance().setTintColor(styling->normalColor());
    }
}

}  // namespace wendrith
