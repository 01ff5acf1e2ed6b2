// The parts a custom presentation plugs in: the transitioning delegate a presented controller names
// (ViewController::setTransitioningDelegate, held weakly), the animator that moves the views of one
// presentation or dismissal, and the interaction controller that lets the user drive it.
//
// When a controller is presented with the custom style the delegate is asked for a presentation
// controller; an animated presentation or dismissal asks it for an animator, and only when it supplies one
// for an interaction controller. A delegate that is gone is skipped, as if it answered none.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <memory>

namespace platform::ui {

class PresentationController;
class TransitionContext;
class ViewController;

class PLATFORM_UI_EXPORT AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    virtual Seconds transitionDuration(const TransitionContext* context) const = 0;
    // Moves the views; must end with context->completeTransition (usually in an animation's completion).
    // A presentation's animator adds the presented view to the container.
    virtual void animateTransition(std::shared_ptr<TransitionContext> context) = 0;
};

class PLATFORM_UI_EXPORT InteractiveTransitioning {
public:
    virtual ~InteractiveTransitioning() = default;
    // Takes over the transition in place of the animator's animateTransition; the transition ends when the
    // context is completed.
    virtual void startInteractiveTransition(std::shared_ptr<TransitionContext> context) = 0;
};

class PLATFORM_UI_EXPORT TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    // Every member answers none by default. `source` is the controller present was called on.
    virtual std::shared_ptr<PresentationController> presentationController(std::shared_ptr<ViewController> presented,
                                                                           std::shared_ptr<ViewController> presenting,
                                                                           std::shared_ptr<ViewController> source);
    virtual std::shared_ptr<AnimatedTransitioning> animationControllerForPresented(
        std::shared_ptr<ViewController> presented, std::shared_ptr<ViewController> presenting,
        std::shared_ptr<ViewController> source);
    virtual std::shared_ptr<AnimatedTransitioning> animationControllerForDismissed(
        std::shared_ptr<ViewController> dismissed);
    virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForPresentation(
        AnimatedTransitioning& animator);
    virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForDismissal(
        AnimatedTransitioning& animator);
};

}  // namespace platform::ui
