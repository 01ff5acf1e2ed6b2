/*
 * Public entry points for view animations, each forwarding to AnimationEngine and filling in what
 * its caller cannot choose. The completion is moved along because the engine keeps it for later,
 * while the animation block is needed only during the call.
 */
#include "Platform/UI/Animation.h"

#include "Platform/UI/Internal/AnimationEngine.h"

namespace platform::ui {

void animate(Seconds duration, std::function<void()> animations, std::function<void(bool finished)> completion) {
    // The short form means no delay, no options and no spring.
    internal::AnimationEngine::run(duration, Seconds{0}, AnimationOptions::none, std::nullopt, animations,
                                   std::move(completion));
}

void animate(Seconds duration, Seconds delay, AnimationOptions options, std::function<void()> animations,
             std::function<void(bool finished)> completion) {
    internal::AnimationEngine::run(duration, delay, options, std::nullopt, animations, std::move(completion));
}

void animateSpring(Seconds duration, Seconds delay, Spring spring, AnimationOptions options,
                   std::function<void()> animations, std::function<void(bool finished)> completion) {
    internal::AnimationEngine::run(duration, delay, options, spring, animations, std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& changes) {
    // The engine suspends recording while the changes run.
    internal::AnimationEngine::withoutRecording(changes);
}

}  // namespace platform::ui
