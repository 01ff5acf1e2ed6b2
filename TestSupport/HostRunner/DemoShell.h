// The app shell the runner shows its page in: a WendrithApplication over a demo tab document (one tab,
// "Home") served by a layout provider of its own, and a runner plugin that answers that tab with the
// runner's hybrid page. The host's managers do nothing; the runner drives the page itself.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/ViewController.h"
#include "Tessaline/PlatformAPI.h"

#include <memory>
#include <string>

namespace testsupport {

class DemoShell {
public:
    // Builds the shell over the capabilities of `platformAPI` (user, network, cache, logging) with `home`
    // as the screen of its tab; the tabs are made on the main queue.
    DemoShell(std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<platform::ui::ViewController> home);
    ~DemoShell();
    DemoShell(const DemoShell&) = delete;
    DemoShell& operator=(const DemoShell&) = delete;

    // The window's root: the shell's tab bar controller.
    std::shared_ptr<platform::ui::TabBarController> rootViewController() const;
    // The navigation controller of the selected tab; none until the tabs are made.
    std::shared_ptr<platform::ui::NavigationController> selectedNavigation() const;
    // "tab bar: Home (selected)" and so on, one entry per tab; "hidden" when the bar is.
    std::string tabBarLine() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace testsupport
