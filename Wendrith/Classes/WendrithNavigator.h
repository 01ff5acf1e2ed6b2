// The shell's one navigator: every request to show a destination ends here. In order, it dismisses the
// modal screen it presented, shows toast requests ("native__displayToast" page references) as shell
// toasts for 5 seconds, lets the plugin router rewrite the destination, stops at "back" requests, asks
// the plugin navigator for the screen and pushes it on the selected tab or presents it full screen.
// What no plugin shows goes to the host's app launcher.
//
// The navigator remembers, weakly, the controller it presented: a dismissal acts only while that
// controller is still presented over the selected tab, so a request never closes a screen that others
// presented (the profile drawer, a settings sheet, the host's feedback composer). Once that controller
// has gone by other means the flag is cleared instead.
//
// The tab bar controller, the plugin navigator and the plugin router are held weakly; their owner is the
// tab bar controller. Toasts are shown asynchronously on the main queue (the queued work keeps the
// navigator alive); the removal 5 s after a request holds it weakly and takes whatever toast is shown
// then. The navigator reports and logs nothing.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/TabBarController.h"
#include "Tessaline/Navigation.h"
#include "Wendrith/Classes/AppLauncherManaging.h"
#include "Wendrith/Classes/OfflinePluginNavigation.h"
#include "Wendrith/Classes/OfflineToastView.h"
#include "Wendrith/Classes/OfflineToastViewDelegate.h"
#include "Wendrith/Classes/WendrithPluginRouter.h"
#include "Wendrith/Export.h"

#include <memory>

namespace platform::ui {
class NavigationController;
}

namespace wendrith {

class WENDRITH_EXPORT WendrithNavigator : public tessaline::Navigation,
                                          public OfflineToastViewDelegate,
                                          public std::enable_shared_from_this<WendrithNavigator> {
public:
    WendrithNavigator(const std::shared_ptr<platform::ui::TabBarController>& rootView,
                      std::shared_ptr<AppLauncherManaging> appLauncherManaging);
    WendrithNavigator(const WendrithNavigator&) = delete;
    WendrithNavigator& operator=(const WendrithNavigator&) = delete;

    std::weak_ptr<platform::ui::TabBarController> rootView;
    std::weak_ptr<OfflinePluginNavigation> pluginNavigator;
    std::weak_ptr<WendrithPluginRouter> pluginRouter;
    // True from a modal presentation by this navigator until its dismissal ends or the screen is found gone.
    bool modalDisplayed = false;

    const std::shared_ptr<AppLauncherManaging>& appLauncherManaging() const { return appLauncherManaging_; }

    void go(const tessaline::Destination& to) override;
    // Carries out one request (see the header comment); reports nothing.
    void go(const tessaline::Destination& to, bool replace) override;
    // Opens nothing: always notOpen.
    tessaline::App::OpenResult open(const tessaline::App& app) override;

    // Presents the screen full screen over the selected tab, animated; false (nothing changed) without
    // a tab bar controller whose selected tab is a navigation controller.
    bool displayModal(const tessaline::DestinationController& controller);
    // Dismisses, animated, the screen this navigator presented while it is still presented; clears the
    // flag when it is gone. Nothing without a tab bar controller whose selected tab is a navigation
    // controller.
    void dismissModal();
    // Queues the toast of a toast request on the main queue and its removal 5 s later.
    void displayToast(const tessaline::Destination& with);

    // A destination with a page reference of type "native__displayToast".
    static bool isMHCToastDestination(const tessaline::Destination& dest);
    // A destination with a page reference of type "back".
    static bool isBackNav(const tessaline::Destination& dest);

    // Opens a toast's link through the system, only when it is an http or https URL.
    void openURL(const std::string& urlString) override;
    // Takes the toast in the slot off the screen; the slot keeps it.
    void removeToastFromView() override;

    // The toast shown last (the slot); none before the first.
    const std::shared_ptr<OfflineToastView>& toastView() const { return toastView_; }

private:
    void push(const tessaline::DestinationController& controller, bool replace);
    std::shared_ptr<platform::ui::NavigationController> selectedNavigationController() const;
    void showToast(const tessaline::Destination& with);

    const std::shared_ptr<AppLauncherManaging> appLauncherManaging_;
    std::shared_ptr<OfflineToastView> toastView_;
    std::weak_ptr<platform::ui::ViewController> presented_;
};

}  // namespace wendrith
