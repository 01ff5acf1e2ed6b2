/*
 * Supplies the default answers of the transitioning delegate, so that a subclass overrides just
 * the hooks it needs and the rest report that no custom object is offered.
 */
#include "Platform/UI/Transitioning.h"

#include "Platform/UI/PresentationController.h"

namespace platform::ui {

std::shared_ptr<PresentationController> TransitioningDelegate::presentationController(std::shared_ptr<ViewController>,
                                                                                      std::shared_ptr<ViewController>,
                                                                                      std::shared_ptr<ViewController>) {
    return nullptr;
}

std::shared_ptr<AnimatedTransitioning> TransitioningDelegate::animationControllerForPresented(
    std::shared_ptr<ViewController>, std::shared_ptr<ViewController>, std::shared_ptr<ViewController>) {
    return nullptr;
}

std::shared_ptr<AnimatedTransitioning> TransitioningDelegate::animationControllerForDismissed(
    std::shared_ptr<ViewController>) {
    return nullptr;
}

std::shared_ptr<InteractiveTransitioning> TransitioningDelegate::interactionControllerForPresentation(
    AnimatedTransitioning&) {
    // The animator arrives by reference, so this question can be put only once an animator exists;
    // null offers no interaction controller for it.
    return nullptr;
}

std::shared_ptr<InteractiveTransitioning> TransitioningDelegate::interactionControllerForDismissal(
    AnimatedTransitioning&) {
    return nullptr;
}

}  // namespace platform::ui
