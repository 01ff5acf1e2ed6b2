// Opens the profile menu in the side drawer over a controller, as the profile button of every tab does:
// the menu in a hosting controller with the custom style, a new drawer transition, presented animated.
// The menu's dismiss action holds the presenter weakly and closes what it presents, animated.
//
// Thread safety: main thread only.
#pragma once

#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/ApplicationAPI.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerTransitioningDelegate.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Export.h"

#include <memory>

namespace platform::ui {
class ViewController;
}
namespace tessaline {
class Navigation;
class PlatformAPI;
}  // namespace tessaline

namespace wendrith {

// Presents the menu over `presenter` with the host's managers of `applicationAPI` (its service manager is
// not used: `servicesManager`, the shell's registry, is), the navigator for "My Offline Records", the
// shell's platform API and the host delegate. Returns the drawer transition, which the caller keeps while
// the menu is shown (controllers hold their transitioning delegate weakly).
WENDRITH_EXPORT std::shared_ptr<OfflineDrawerTransitioningDelegate> presentProfileMenu(
    const std::shared_ptr<platform::ui::ViewController>& presenter, const ApplicationAPI& applicationAPI,
    std::shared_ptr<ServicesManaging> servicesManager, std::shared_ptr<tessaline::Navigation> navigator,
    std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<AppHostDelegate> appHostDelegate);

}  // namespace wendrith
