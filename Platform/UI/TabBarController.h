// A controller that shows one of several tabs, each a child controller, with a tab bar along the bottom.
// Only the selected tab's view is in the tab bar controller's view (behind the bar).
//
// Timing: while the tab bar controller is shown, selecting another tab calls the old tab's
// viewWillDisappear, then the new tab's viewWillAppear, and swaps the views, all at the call; the old
// tab's viewDidDisappear and the new tab's viewDidAppear follow on the next main-queue turn. While it is
// not shown the views swap without callbacks.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/ViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform::ui {

class PLATFORM_UI_EXPORT TabBarController : public ViewController {
public:
    TabBarController();

    // Replaces the tabs (each becomes a child) and keeps the selected index when it is still a tab, else
    // selects the first. `animated` is recorded nowhere.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    size_t selectedIndex() const { return selected_; }
    // Selects the tab at `index`; nothing for an index outside the tabs or the selected one.
    void setSelectedIndex(size_t index);
    // None without tabs.
    std::shared_ptr<ViewController> selectedViewController() const;
    TabBar& tabBar() { return *bar_; }
    const TabBar& tabBar() const { return *bar_; }

protected:
    // A plain view the size of the main screen with the selected tab's view and the bar.
    void loadView() override;

private:
    // Makes `next` the selected tab, moving appearance from `previous` while shown.
    void switchTab(const std::shared_ptr<ViewController>& previous, const std::shared_ptr<ViewController>& next);
    void installTabView(const std::shared_ptr<ViewController>& tab);
    bool isShown() const;

    std::vector<std::shared_ptr<ViewController>> tabs_;
    size_t selected_ = 0;
    std::shared_ptr<TabBar> bar_;
};

}  // namespace platform::ui
