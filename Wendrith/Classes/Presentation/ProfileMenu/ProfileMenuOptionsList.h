// The layout of the profile menu and what each option does. Options that lead away from the menu (app
// launcher, offline records, help, feedback, account change) close it first and then call the host at
// once; Send Logs keeps it open; Debug Console and Settings open a sheet over it, and closing either sheet
// closes the menu; Logout asks for a confirmation and never closes the menu itself.
//
// Thread safety: built and acted on on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/State.h"
#include "Wendrith/Classes/AppFeedbackManaging.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/AppLauncherManaging.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOption.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Classes/UserManaging.h"
#include "Wendrith/Export.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaline {
class Navigation;
class PlatformAPI;
}  // namespace tessaline

namespace wendrith {

class WENDRITH_EXPORT ProfileMenuOptionsList : public platform::declarative::Component {
public:
    ProfileMenuOptionsList(std::shared_ptr<UserManaging> userManaging, std::shared_ptr<ServicesManaging> servicesManager,
                           std::shared_ptr<AppLauncherManaging> appLauncherManager,
                           std::shared_ptr<AppFeedbackManaging> feedbackManager,
                           std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                           std::shared_ptr<tessaline::Navigation> navigator, std::function<void()> dismiss,
                           std::shared_ptr<AppHostDelegate> appHostDelegate);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
    std::string debugName() const override { return "ProfileMenuOptionsList"; }

private:
    using Flag = platform::declarative::StateRef<bool>;

    platform::declarative::Element menuAppLauncherView() const;
    platform::declarative::Element menuTopOptions(Flag consoleShown, Flag settingsShown) const;
    platform::declarative::Element menuBottomOptions(Flag actionSheetShown) const;
    platform::declarative::Element getSettingsView() const;
    // The runtime's developer console from the registry's service manager; empty when any piece is missing.
    platform::declarative::Element debugConsoleView() const;
    platform::declarative::Element userInfo() const;
    // Sends the offline records home page reference to the navigator; nothing when it does not parse.
    void showOfflineRecords() const;
    // An action that closes the menu, then runs `then`.
    std::function<void()> closingThen(std::function<void()> then) const;

    std::shared_ptr<UserManaging> userManaging_;
    std::shared_ptr<ServicesManaging> servicesManager_;
    std::shared_ptr<AppLauncherManaging> appLauncherManager_;
    std::shared_ptr<AppFeedbackManaging> feedbackManager_;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::shared_ptr<tessaline::Navigation> navigator_;
    std::function<void()> dismiss_;
    std::shared_ptr<AppHostDelegate> appHostDelegate_;
};

}  // namespace wendrith
