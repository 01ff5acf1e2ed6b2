/*
 * Runs client animations inside a transition's animation record and holds their completions until
 * the transition's owner calls end. The context base holds what the blocks may read; the
 * coordinator adds the record, the ended flag and the waiting completions. Once ended, it takes no
 * more blocks.
 */
#include "Platform/UI/TransitionCoordinator.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Internal/AnimationEngine.h"

namespace platform::ui {

TransitionCoordinatorContext::TransitionCoordinatorContext(std::shared_ptr<ViewController> from,
                                                           std::shared_ptr<ViewController> to, bool animated,
                                                           bool interactive)
    : from_(std::move(from)), to_(std::move(to)), animated_(animated), interactive_(interactive) {}

std::shared_ptr<ViewController> TransitionCoordinatorContext::viewController(TransitionKey key) const {
    return key == TransitionKey::from ? from_ : to_;
}

TransitionCoordinator::TransitionCoordinator(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                             bool animated, bool interactive)
    : TransitionCoordinatorContext(std::move(from), std::move(to), animated, interactive) {}

bool TransitionCoordinator::animateAlongside(Block animation, Block completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (ended_) return false;
    if (animation) internal::AnimationEngine::runInside(record_, [&] { animation(*this); });
    if (completion) completions_.push_back(std::move(completion));
    return true;
}

void TransitionCoordinator::end(bool cancelled) {
    // Both flags are set before the completions run, so a completion reads the outcome from
    // isCancelled() and gets false if it calls animateAlongside.
    ended_ = true;
    cancelled_ = cancelled;
    // Moving the list out leaves completions_ empty, so the blocks and what they capture are
    // released after the loop.
    for (const auto& completion : std::exchange(completions_, {})) completion(*this);
}

}  // namespace platform::ui
