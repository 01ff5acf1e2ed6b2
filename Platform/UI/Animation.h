// View animations, recorded and never run: the block runs at once (model values change now) and the
// property changes it makes are kept in an AnimationRecord of Application::shared().animations(). The
// completion is posted to the main queue when the dispatch clock passes start + delay + duration, with
// finished = true; a repeating animation never completes.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::ui {

class View;

using AnimatedValue = std::variant<double, Point, Size, Rect, Color, AffineTransform>;

enum class AnimationOptions : uint32_t {
    none = 0,
    allowUserInteraction = 2,
    beginFromCurrentState = 4,
    repeat = 8,
    autoreverse = 16,
    curveEaseInOut = 0,
    curveEaseIn = 1u << 16,
    curveEaseOut = 2u << 16,
    curveLinear = 3u << 16
};
constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
    return AnimationOptions(uint32_t(a) | uint32_t(b));
}
constexpr bool contains(AnimationOptions set, AnimationOptions option) {
    return (uint32_t(set) & uint32_t(option)) == uint32_t(option);
}

struct Spring {
    double damping = 1, initialVelocity = 0;
    bool operator==(const Spring&) const = default;
};

// One property of one view changed inside an animation block: "alpha", "frame", "center" or
// "backgroundColor".
struct PropertyChange {
    std::weak_ptr<View> view;
    std::string property;
    AnimatedValue from, to;
};

// One animation, or one animated built-in transition (no changes; it ends the transition).
struct AnimationRecord {
    enum class State : uint8_t { running, finished, interrupted };
    uint64_t id = 0;
    Seconds duration{0}, delay{0};
    AnimationOptions options = AnimationOptions::none;
    std::optional<Spring> spring;
    Seconds startedAt{0};  // the dispatch clock's uptime at the call
    std::vector<PropertyChange> changes;
    State state = State::running;
};

PLATFORM_UI_EXPORT void animate(Seconds duration, std::function<void()> animations,
                                std::function<void(bool finished)> completion = {});
PLATFORM_UI_EXPORT void animate(Seconds duration, Seconds delay, AnimationOptions options,
                                std::function<void()> animations, std::function<void(bool finished)> completion = {});
PLATFORM_UI_EXPORT void animateSpring(Seconds duration, Seconds delay, Spring spring, AnimationOptions options,
                                      std::function<void()> animations,
                                      std::function<void(bool finished)> completion = {});
// Runs `changes` at once; changes made inside are not recorded, even within an animation block.
PLATFORM_UI_EXPORT void performWithoutAnimation(const std::function<void()>& changes);

}  // namespace platform::ui
