// What a custom presentation or dismissal hands its animator (and interaction controller): the container
// view, the controllers moved and their frames. The transition ends when completeTransition is called:
// the did-end hooks and appearance callbacks run then, and the presentation's completion is posted to the
// main queue; completeTransition(false) undoes the transition (a presentation leaves, a dismissed
// controller stays). Only the first call counts.
//
// Frames: the presented controller comes from an empty rect to the presentation controller's frame and
// a dismissed one leaves from where it is to an empty rect; the presenter stays where it is.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/TransitionCoordinator.h"

#include <functional>
#include <memory>

namespace platform::ui {

class View;
class ViewController;

namespace internal {
class ModalTransition;
}

class PLATFORM_UI_EXPORT TransitionContext : public std::enable_shared_from_this<TransitionContext> {
public:
    TransitionContext(const TransitionContext&) = delete;
    TransitionContext& operator=(const TransitionContext&) = delete;

    std::shared_ptr<View> containerView() const { return container_; }
    std::shared_ptr<ViewController> viewController(TransitionKey key) const;
    // The root view of that controller.
    std::shared_ptr<View> view(TransitionKey key) const;
    Rect initialFrame(const ViewController& controller) const;
    Rect finalFrame(const ViewController& controller) const;
    bool isAnimated() const { return animated_; }
    bool isInteractive() const { return interactive_; }
    // True once an interaction controller cancelled the transition.
    bool transitionWasCancelled() const { return cancelled_; }
    double percentComplete() const { return percent_; }

    // Ends the transition: completed, or undone when didComplete is false. Later calls do nothing.
    void completeTransition(bool didComplete);
    // What an interaction controller reports while the user drives the transition.
    void updateInteractiveTransition(double percent);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();

private:
    friend class internal::ModalTransition;

    TransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                      std::shared_ptr<ViewController> to, bool presenting, Rect presentedFrame, bool animated,
                      bool interactive, std::function<void(bool)> end);

    // The controller presented or dismissed.
    const ViewController* presented() const;
    // The controller's frame now; an empty rect for a controller outside the transition.
    Rect currentFrame(const ViewController& controller) const;

    std::shared_ptr<View> container_;
    std::shared_ptr<ViewController> from_, to_;
    bool presenting_;
    Rect presentedFrame_;  // where the presented controller ends (presenting) or starts (dismissing)
    bool animated_, interactive_, cancelled_ = false;
    double percent_ = 0;
    dispatch::OnceCallback<void(bool)> end_;
};

}  // namespace platform::ui
