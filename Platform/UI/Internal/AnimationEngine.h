// The toolkit's side of the animation recorder: starting records, noting property changes made inside
// animation blocks, and ending transitions on time (design: unanimated on the next main-queue turn,
// animated when the clock passes 0.35 s).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/UI/Animation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {
class Layer;
}

namespace platform::ui::internal {

class AnimationEngine {
public:
    static constexpr Seconds transitionDuration{0.35};

    // Records an animation, runs `animations` with its changes noted in the record, and posts
    // `completion(true)` to the main queue when the clock passes its end (never for repeating ones).
    // Returns the record's id.
    static uint64_t run(Seconds duration, Seconds delay, AnimationOptions options, std::optional<Spring> spring,
                    const std::function<void()>& animations, std::function<void(bool)> completion);
    // Runs `changes` with recording suspended.
    static void withoutRecording(const std::function<void()>& changes);
    // Interrupts the running animations that changed a property of the view whose layer is `layer`: each
    // becomes interrupted and its completion is posted to the main queue with finished = false.
    static void interrupt(const Layer& layer);
    // Adds a change to the animation whose block is running, if any.
    static void noteChange(std::weak_ptr<View> view, const char* property, AnimatedValue from, AnimatedValue to);
    // The exact clock uptime at which the earliest pending end fires; what settle() advances to.
    static std::optional<dispatch::Duration> nextDeadline();
    // Runs `end` on the next main-queue turn (unanimated) or when the clock passes 0.35 s (animated,
    // recorded as a transition record). Returns the record's id; 0 when unanimated.
    static uint64_t scheduleTransitionEnd(bool animated, std::function<void()> end);
    // Starts the record of an interactive transition: it runs until endRecord, never by the clock.
    static uint64_t beginInteractiveRecord();
    // Ends a record started by beginInteractiveRecord: finished, or interrupted when cancelled.
    static void endRecord(uint64_t id, bool finished);
    // Runs `changes` with the changes noted in the running record `id`; unrecorded when `id` is 0 or that
    // record no longer runs.
    static void runInside(uint64_t id, const std::function<void()>& changes);
};

}  // namespace platform::ui::internal
