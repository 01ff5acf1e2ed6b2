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
// Each change of the top while shown runs with a transition coordinator (transitionCoordinator() of the
// navigation controller and its children), from before the willShow until after the didShow; its
// completions run last, after the didShow.
//
// The user's edge swipe back is an interactive pop: beginInteractivePop removes the top at the call and
// starts the appearance callbacks as a pop does; finishInteractivePop ends it as a pop ends;
// cancelInteractivePop puts the top back, moves the appearance back (the old top's viewWillAppear and
// viewDidAppear, the other's viewWillDisappear and viewDidDisappear, without willShow or didShow), and
// the coordinator's completions see isCancelled.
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

    // Starts the user's edge swipe back; none (and nothing happens) when only the root is left, the
    // navigation controller is not shown or an interactive pop runs already.
    std::shared_ptr<TransitionCoordinator> beginInteractivePop();
    // End the interactive pop that runs; nothing when none runs.
    void finishInteractivePop();
    void cancelInteractivePop();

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
    bool isShown() const;
    // Makes the coordinator of a change of the top and makes it current.
    std::shared_ptr<TransitionCoordinator> beginTransition(std::shared_ptr<ViewController> from,
                                                           std::shared_ptr<ViewController> to, bool animated,
                                                           bool interactive);
    // The will-callbacks of a change of the top, and its view in place.
    void announceTransition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                            bool animated);
    void endTransition(const std::shared_ptr<TransitionCoordinator>& coordinator,
                       const std::vector<std::shared_ptr<ViewController>>& removed);
    // Drops the coordinator when it is still the current one, then ends it.
    void endCoordinator(const std::shared_ptr<TransitionCoordinator>& coordinator, bool cancelled);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<TransitionCoordinator> interactivePop_;
    bool shownOnce_ = false;
};

}  // namespace platform::ui
