// The resting sizes of a half sheet: the fraction of the container's height that the sheet covers.
//
// Thread safety: values; any thread.
#pragma once

#include "Drellick/Export.h"

#include <cstdint>
#include <optional>

namespace drellick {

enum class DrellickTransitionState : uint8_t;

enum class DrellickPresentationSize : uint8_t { zero, half, full };

// 0.0, 0.5 or 0.8.
DRELLICK_EXPORT double rawValue(DrellickPresentationSize size);
// The size whose raw value is exactly `rawValue`; none for every other value.
DRELLICK_EXPORT std::optional<DrellickPresentationSize> presentationSize(double rawValue);
// zero -> empty, half -> half, full -> full.
DRELLICK_EXPORT DrellickTransitionState transitionState(DrellickPresentationSize size);

}  // namespace drellick
