// The object that manages one presentation while it lasts: the container view the presented view lives in
// (window-sized, on top of the window's other subviews), the presented view's frame, and hooks around the
// presentation and dismissal transitions. Every presentation has one; a transitioning delegate supplies a
// subclass for the custom style (ViewController::presentationController() reaches it while presented).
//
// Hook order for a presentation: presentationTransitionWillBegin (the transition coordinator is available
// on the presented controller), the presented controller's viewWillAppear, then at the transition's end
// presentationTransitionDidEnd(completed) before viewDidAppear. The container's layout hooks run once at
// the call, after the presented view is placed (or the animator has started). A dismissal runs
// dismissalTransitionWillBegin and dismissalTransitionDidEnd the same way.
//
// The adaptive delegate (held weakly; a gone delegate is skipped) hears only of user swipe-dismissals of a
// sheet: it may refuse one, then is told will-dismiss at the swipe and did-dismiss when the dismissal ends.
//
// Ownership: the presented controller owns its presentation controller while presented; the controller
// refers to the presented and presenting controllers weakly.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/TraitCollection.h"

#include <memory>

namespace platform::ui {

class PresentationController;
class TransitionCoordinator;
class View;
class ViewController;

namespace internal {
class ModalTransition;
}

class PLATFORM_UI_EXPORT AdaptivePresentationControllerDelegate {
public:
    virtual ~AdaptivePresentationControllerDelegate() = default;
    // Asked when the user swipes the sheet down; false keeps it (the default is true).
    virtual bool presentationControllerShouldDismiss(PresentationController& controller);
    virtual void presentationControllerWillDismiss(PresentationController& controller);
    // After the dismissal a user swipe started has ended.
    virtual void presentationControllerDidDismiss(PresentationController& controller);
};

class PLATFORM_UI_EXPORT PresentationController : public std::enable_shared_from_this<PresentationController> {
public:
    PresentationController(std::shared_ptr<ViewController> presented, std::shared_ptr<ViewController> presenting);
    virtual ~PresentationController();
    PresentationController(const PresentationController&) = delete;
    PresentationController& operator=(const PresentationController&) = delete;

    std::shared_ptr<ViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    // None until the presentation starts; window-sized.
    std::shared_ptr<View> containerView() const { return containerView_; }
    // The view the presentation shows; the default is the presented controller's view.
    virtual std::shared_ptr<View> presentedView() const;
    // The default is the container's bounds (a sheet's card shape is not drawn); an empty rect without a
    // container.
    virtual Rect frameOfPresentedViewInContainerView() const;
    // The default is parentSize.
    virtual Size sizeForChildContentContainer(const ViewController& child, Size parentSize) const;

    virtual void presentationTransitionWillBegin();
    virtual void presentationTransitionDidEnd(bool completed);
    virtual void dismissalTransitionWillBegin();
    virtual void dismissalTransitionDidEnd(bool completed);
    virtual void containerViewWillLayoutSubviews();
    virtual void containerViewDidLayoutSubviews();
    // The window is about to take `size` (the device turned), told with the coordinator of that change;
    // nothing by default.
    virtual void viewWillTransition(Size size, TransitionCoordinator& coordinator);

    // The traits of the container's window; the default traits before the presentation starts.
    TraitCollection traitCollection() const;

    std::weak_ptr<AdaptivePresentationControllerDelegate> delegate;

    // Whether the user may swipe the presentation away: the sheet styles, unless the presented controller is
    // modal in presentation.
    bool isUserDismissible() const;

private:
    friend class internal::ModalTransition;

    std::weak_ptr<ViewController> presented_, presenting_;
    std::shared_ptr<View> containerView_;
};

}  // namespace platform::ui
