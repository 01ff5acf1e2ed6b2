/*
 * Passes a gesture's progress on to the transition context given at the start. The context is held
 * until finish() or cancel(), which both go through end(); after that, update() still records the
 * percentage but tells nobody.
 */
#include "Platform/UI/PercentDrivenInteractiveTransition.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/TransitionContext.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

void PercentDrivenInteractiveTransition::startInteractiveTransition(std::shared_ptr<TransitionContext> context) {
    DISPATCH_ASSERT_MAIN_THREAD();
    context_ = std::move(context);
    percent_ = 0;
}

void PercentDrivenInteractiveTransition::update(double percent) {
    DISPATCH_ASSERT_MAIN_THREAD();
    percent_ = std::clamp(percent, 0.0, 1.0);
    if (context_) context_->updateInteractiveTransition(percent_);
}

void PercentDrivenInteractiveTransition::finish() { end(true); }

void PercentDrivenInteractiveTransition::cancel() { end(false); }

void PercentDrivenInteractiveTransition::end(bool completed) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Emptying the member first makes a nested or second finish() or cancel() return early, while
    // the local keeps the context alive through completeTransition.
    auto context = std::exchange(context_, nullptr);
    if (!context) return;
    if (completed) {
        context->finishInteractiveTransition();
    } else {
        context->cancelInteractiveTransition();
    }
    context->completeTransition(completed);
}

}  // namespace platform::ui
