// The content of the profile drawer: the application's icon and title, the app launcher entry, six main
// options, the signed-in user with two account options. The menu only decides what each option calls:
// the host's managers, the navigator it is given, the settings sheet and the runtime's developer console.
// The same nine options are shown for every user and flag. A value without state of its own.
//
// Thread safety: built and acted on on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Wendrith/Classes/AppFeedbackManaging.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/AppLauncherManaging.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Classes/UserManaging.h"
#include "Wendrith/Export.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaline {
class Navigation;
class PlatformAPI;
}  // namespace tessaline

namespace wendrith {

struct WENDRITH_EXPORT ProfileMenu : public platform::declarative::Component {
    ProfileMenu(std::shared_ptr<UserManaging> userManaging, std::shared_ptr<ServicesManaging> servicesManager,
                std::shared_ptr<tessaline::Navigation> navigator,
                std::shared_ptr<AppLauncherManaging> appLauncherManager,
                std::shared_ptr<AppFeedbackManaging> appFeedbackManager,
                std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<AppHostDelegate> appHostDelegate,
                std::function<void()> dismiss);

    // A ProfileMenuOptionsList of these fields, one accessibility container identified "profileMenu".
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
    std::string debugName() const override { return "ProfileMenu"; }

    std::shared_ptr<UserManaging> userManaging;
    std::shared_ptr<ServicesManaging> servicesManager;
    // Where "My Offline Records" sends its destination.
    std::shared_ptr<tessaline::Navigation> navigator;
    std::shared_ptr<AppLauncherManaging> appLauncherManager;
    std::shared_ptr<AppFeedbackManaging> appFeedbackManager;
    // The shell's platform API: the signed-in user and the service provider.
    std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    // Handed on to the settings screen.
    std::shared_ptr<AppHostDelegate> appHostDelegate;
    // Closes the drawer that holds the menu.
    std::function<void()> dismiss;
};

}  // namespace wendrith
