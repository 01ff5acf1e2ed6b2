// A host navigator for screen tests until the app shell exists: it hands destinations to the plugins'
// navigations and shows what they return on a navigation controller, and records every call as
// RecordingNavigation does. A `Link` is recorded and opened nowhere.
//
// go(to, replace), in this order: the call is recorded; a `Link` stops there; otherwise the first plugin
// navigation (in the order added, skipping those that are gone) that can handle the destination makes
// its controller. A modal controller is presented over the navigation controller; any other is pushed,
// after the top screen is popped when `replace` is set (never the root). Nothing is animated. A
// destination that no navigation shows, or a navigation controller that is gone, ends at the record.
//
// Holds the navigation controller and the plugin navigations weakly, so screens that keep the
// navigator (through a platform API) keep nothing alive.
//
// Thread safety: go() and addPluginNavigation() on the main thread; the records from any thread.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/UI/NavigationController.h"
#include "Tessaline/PluginNavigation.h"
#include "TestSupport/Navigation/RecordingNavigation.h"

#include <memory>
#include <vector>

namespace testsupport {

class TestNavigator : public RecordingNavigation {
public:
    explicit TestNavigator(std::weak_ptr<platform::ui::NavigationController> navigationController);

    // Asks `navigation` after those added before it.
    void addPluginNavigation(std::weak_ptr<tessaline::PluginNavigation> navigation);

    using RecordingNavigation::go;
    void go(const tessaline::Destination& to, bool replace) override;

    // The URLs of the links sent so far, oldest first; none of them was opened.
    std::vector<platform::foundation::URL> links() const;

private:
    void show(const tessaline::DestinationController& controller, bool replace);

    std::weak_ptr<platform::ui::NavigationController> navigationController_;
    std::vector<std::weak_ptr<tessaline::PluginNavigation>> pluginNavigations_;
};

}  // namespace testsupport
