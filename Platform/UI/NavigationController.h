// A controller that shows a stack of controllers under a navigation bar, the top one's view filling its
// own. Every controller of the stack is its child.
//
// Timing: the stack changes at the call. While the navigation controller is shown, a change of the top
// then tells the delegate willShow, calls the old top's viewWillDisappear and the new top's
// viewWillAppear, and adds the new top's view, all at the call; the transition ends on the next
// main-queue turn (unanimated) or when the dispatch clock passes 0.35 s (animated): the old top's view
// leaves, viewDidDisappear, viewDidAppear, removed controllers leave the children, the delegate's didShow.
// While it is not shown, the views swap at once without callbacks. The delegate is also told willShow and
// didShow for the top when the navigation controller is first shown.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <vector>

namespace platform::ui {

class NavigationController;

class PLATFORM_UI_EXPORT NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShow(NavigationController& navigation, ViewController& shown, bool animated);
    virtual void didShow(NavigationController& navigation, ViewController& shown, bool animated);
};

class PLATFORM_UI_EXPORT NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    // Replaces the stack (REQUIRES: not empty).
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // What the navigation controller presents, else the top.
    std::shared_ptr<ViewController> visibleViewController() const;
    void push(std::shared_ptr<ViewController> controller, bool animated);
    // Removes and returns the top; none when only the root is left.
    std::shared_ptr<ViewController> pop(bool animated);
    void popToRoot(bool animated);

    std::weak_ptr<NavigationControllerDelegate> delegate;

    NavigationBar& navigationBar() { return *bar_; }
    bool isNavigationBarHidden() const { return bar_->isHidden(); }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    // A plain view the size of the main screen with the bar and the top's view.
    void loadView() override;

private:
    void appearanceWillForward(bool appearing, bool animated) override;
    void appearanceDidEnd(bool appeared, bool animated) override;
    void changeStack(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    void installTopView(const std::shared_ptr<ViewController>& top);
    void endTransition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                       const std::vector<std::shared_ptr<ViewController>>& removed, bool animated);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool shownOnce_ = false;
};

}  // namespace platform::ui
