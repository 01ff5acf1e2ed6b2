// Where a dragged half sheet is: empty (about to close), half, close to full, or full; with the progress
// thresholds that classify a position.
//
// Thread safety: values; any thread.
#pragma once

#include "Drellick/Export.h"
#include "Drellick/Presentable/DrellickPresentationSize.h"

#include <cstdint>
#include <optional>

namespace drellick {

enum class DrellickTransitionState : uint8_t { empty = 0, half = 1, closeToFull = 2, full = 3 };

// The state of raw value 0 to 3; none for any other integer.
DRELLICK_EXPORT std::optional<DrellickTransitionState> transitionState(int rawValue);
// The state of a progress p (0 at the full-size position, 1 at the bottom): p <= 0 full, p < 0.32
// close to full, p < 0.55 half, otherwise (a value that is not a number included) empty.
DRELLICK_EXPORT DrellickTransitionState stateForProgress(float progress);
// empty -> zero, half -> half, closeToFull and full -> full.
DRELLICK_EXPORT DrellickPresentationSize presentationSize(DrellickTransitionState state);

// The direction of the last movement of a drag.
enum class DrellickSwipeGestureDirection : uint8_t { unknown, up, down };

// The fixed values of the sheet's drag and settling animation.
struct DRELLICK_EXPORT DrellickConstants {
    static constexpr float powerSwipeDelta = 0.03f;
    static constexpr double animateToSizeDuration = 0.4;
    static constexpr double dampingRatio = 0.6;
    static constexpr double velocity = 0.8;
};

}  // namespace drellick
