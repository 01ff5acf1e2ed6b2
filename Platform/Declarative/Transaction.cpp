/*
 * Keeps the animation of the running withAnimation call in one static slot, which is filled while
 * the changes run and read through currentTransactionAnimation().
 */
#include "Platform/Declarative/Transaction.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::declarative {

namespace {

std::optional<AnimationSpec>& runningTransaction() {
    static std::optional<AnimationSpec> spec;
    return spec;
}

}  // namespace

void withAnimation(AnimationSpec spec, const std::function<void()>& changes) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto& running = runningTransaction();
    // Copies the old value before the slot is overwritten and puts it back even if `changes`
    // throws. With B nested in A, the slot goes none, A, B, A, none.
    struct Restore {
        std::optional<AnimationSpec>& slot;
        std::optional<AnimationSpec> previous;
        ~Restore() { slot = previous; }
    } restore{running, running};
    running = spec;
    changes();
}

namespace internal {

std::optional<AnimationSpec> currentTransactionAnimation() { return runningTransaction(); }

}  // namespace internal

}  // namespace platform::declarative
