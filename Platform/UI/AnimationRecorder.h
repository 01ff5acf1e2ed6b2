// The application's record of view animations and animated transitions, in start order. Tests read it;
// the driver's settle() advances the clock to nextEnd(). Owned by Application.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Animation.h"
#include "Platform/UI/Export.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

namespace internal {
struct AnimationRecorderState;
class AnimationEngine;
}  // namespace internal

class PLATFORM_UI_EXPORT AnimationRecorder {
public:
    AnimationRecorder();
    ~AnimationRecorder();
    AnimationRecorder(const AnimationRecorder&) = delete;
    AnimationRecorder& operator=(const AnimationRecorder&) = delete;

    const std::vector<AnimationRecord>& records() const;
    // The records still running, in start order.
    std::vector<const AnimationRecord*> running() const;
    // The earliest end (on the dispatch clock's uptime) of a running animation or transition that will
    // end by itself; none when only repeating ones and interactive transitions (or none) run.
    std::optional<Seconds> nextEnd() const;
    // Forgets every record; pending completions and transition ends never run.
    void clear();

private:
    friend class internal::AnimationEngine;
    std::shared_ptr<internal::AnimationRecorderState> state_;
};

}  // namespace platform::ui
