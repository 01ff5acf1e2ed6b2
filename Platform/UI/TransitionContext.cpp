/*
 * Carries one modal transition's controllers, frames and progress to its animator, and passes the
 * outcome to the end callback it was built with. Frames follow from the direction: the moved
 * controller is the "to" one when presenting and the "from" one when dismissing. The interactive
 * calls just record progress and the cancelled flag; completeTransition must still be called to
 * end the transition.
 */
#include "Platform/UI/TransitionContext.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>

namespace platform::ui {

TransitionContext::TransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                                     std::shared_ptr<ViewController> to, bool presenting, Rect presentedFrame,
                                     bool animated, bool interactive, std::function<void(bool)> end)
    : container_(std::move(container)),
      from_(std::move(from)),
      to_(std::move(to)),
      presenting_(presenting),
      presentedFrame_(presentedFrame),
      animated_(animated),
      interactive_(interactive),
      end_(std::move(end), dispatch::RepeatPolicy::tolerate) {}

std::shared_ptr<ViewController> TransitionContext::viewController(TransitionKey key) const {
    return key == TransitionKey::from ? from_ : to_;
}

std::shared_ptr<View> TransitionContext::view(TransitionKey key) const {
    auto controller = viewController(key);
    return controller ? controller->view() : nullptr;
}

Rect TransitionContext::initialFrame(const ViewController& controller) const {
    if (&controller != presented()) return currentFrame(controller);
    return presenting_ ? Rect{} : presentedFrame_;
}

Rect TransitionContext::finalFrame(const ViewController& controller) const {
    if (&controller != presented()) return currentFrame(controller);
    return presenting_ ? presentedFrame_ : Rect{};
}

const ViewController* TransitionContext::presented() const { return presenting_ ? to_.get() : from_.get(); }

Rect TransitionContext::currentFrame(const ViewController& controller) const {
    for (const auto& each : {from_, to_}) {
        // A null from_ or to_ never matches, as controller is a reference; one whose view is not
        // loaded falls through to the empty rect.
        if (each.get() == &controller && each->isViewLoaded()) return each->view()->frame();
    }
    return {};
}

void TransitionContext::completeTransition(bool didComplete) {
    DISPATCH_ASSERT_MAIN_THREAD();
    end_(didComplete);
}

void TransitionContext::updateInteractiveTransition(double percent) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Reports out of range are pinned: 1.3 is kept as 1 and -0.2 as 0.
    percent_ = std::clamp(percent, 0.0, 1.0);
}

void TransitionContext::finishInteractiveTransition() {
    DISPATCH_ASSERT_MAIN_THREAD();
    percent_ = 1;
    cancelled_ = false;
}

void TransitionContext::cancelInteractiveTransition() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // percent_ keeps its last value, so the point of cancelling can still be read.
    cancelled_ = true;
}

}  // namespace platform::ui
