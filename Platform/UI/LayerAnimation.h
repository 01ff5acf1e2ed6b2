// An animation of one layer property, as data: what a layer records when code adds one. Nothing runs;
// tests read the key path, the values and the timing.
//
// Thread safety: a value; any thread.
#pragma once

#include "Platform/UI/Animation.h"
#include "Platform/UI/Geometry.h"

#include <cfloat>
#include <optional>
#include <string>

namespace platform::ui {

struct BasicAnimation {
    // The largest finite single-precision number: "repeat without end", as the platform spells it.
    static constexpr double repeatForever = FLT_MAX;

    std::string keyPath;
    std::optional<AnimatedValue> from, to;
    Seconds duration{0.25};
    double repeatCount = 0;  // 0 = once
    bool autoreverses = false;

    // Whether it never ends by itself (repeatCount at least repeatForever, or infinite).
    bool repeatsForever() const { return repeatCount >= repeatForever; }
    // How long it runs: duration x max(1, repeatCount), doubled when it autoreverses.
    // REQUIRES: !repeatsForever().
    Seconds activeDuration() const;
};

}  // namespace platform::ui
