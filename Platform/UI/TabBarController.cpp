/*
 * Keeps the tabs as child controllers and swaps the selected one's view into place behind the bar.
 * Replacing the tabs and selecting an index both end in switchTab, which pairs the appearance
 * callbacks. Before the view is loaded only the selection changes, and loadView installs the tab
 * selected by then.
 */
#include "Platform/UI/TabBarController.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/View.h"

#include <algorithm>

namespace platform::ui {

TabBarController::TabBarController() : bar_(make<TabBar>()) {}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto previous = selectedViewController();
    for (const auto& old : tabs_) {
        if (std::find(controllers.begin(), controllers.end(), old) != controllers.end()) continue;
        old->willMove(nullptr);
        // The selected tab's view is left for switchTab, which must begin its disappearance before
        // taking the view out.
        if (old != previous && old->isViewLoaded() && old->view()->superview() == view_)
            old->view()->removeFromSuperview();
    }
    auto leaving = std::exchange(tabs_, std::move(controllers));
    for (const auto& tab : tabs_) {
        // A tab kept from the old list is already a child and must not be added again.
        if (tab->parent().get() == this) continue;
        addChild(tab);
        tab->didMove(this);
    }
    // The index is kept, not the controller: with index 2, a new list of two tabs selects the
    // first.
    if (selected_ >= tabs_.size()) selected_ = 0;
    switchTab(previous, selectedViewController());
    // Leaving tabs stay children until switchTab has begun the old tab's disappearance.
    for (const auto& old : leaving) {
        if (std::find(tabs_.begin(), tabs_.end(), old) == tabs_.end()) old->removeFromParent();
    }
}

void TabBarController::setSelectedIndex(size_t index) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (index >= tabs_.size() || index == selected_) return;
    auto previous = selectedViewController();
    selected_ = index;
    switchTab(previous, selectedViewController());
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::loadView() {
    setView(make<View>(Application::shared().mainScreen().bounds));
    view()->addSubview(bar_);
    if (auto tab = selectedViewController()) installTabView(tab);
}

void TabBarController::switchTab(const std::shared_ptr<ViewController>& previous,
                                 const std::shared_ptr<ViewController>& next) {
    if (previous == next || !isViewLoaded()) return;
    // Read once, so that each beginAppearance below is matched by an endAppearance even if a
    // callback changes the state.
    const bool shown = isShown();
    if (shown && previous) previous->beginAppearance(false, false);
    if (shown && next) next->beginAppearance(true, false);
    if (previous && previous->isViewLoaded() && previous->view()->superview() == view_)
        previous->view()->removeFromSuperview();
    if (next) installTabView(next);
    if (!shown) return;
    // The lambda holds both controllers, so they live until their end callbacks even if the tabs
    // are replaced meanwhile.
    internal::AnimationEngine::scheduleTransitionEnd(false, [previous, next] {
        if (previous) previous->endAppearance();
        if (next) next->endAppearance();
    });
}

void TabBarController::installTabView(const std::shared_ptr<ViewController>& tab) {
    auto tabView = tab->view();
    tabView->setFrame(view()->bounds());
    // Index 0 keeps the tab's view behind the bar; a view already in place is only resized.
    if (tabView->superview() != view()) view()->insertSubview(tabView, 0);
}

bool TabBarController::isShown() const {
    return appearance_ == Appearance::appeared || appearance_ == Appearance::appearing;
}

}  // namespace platform::ui
