// Drawing effects as data: the linear gradient element, shadows and the drawing order among siblings.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/ScreenValues.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Geometry.h"

#include <vector>

namespace platform::declarative {

// Colours spread evenly from `start` to `end` (unit points of the element's frame).
struct GradientSpec {
    std::vector<ui::Color> colors{};
    ui::UnitPoint start{}, end{};
};

struct Shadow {
    ShadowSpec spec{};
};
// Siblings with a higher value are drawn above those with a lower one; equal values keep tree order.
struct ZIndex {
    double value = 0;
};

PLATFORM_DECLARATIVE_EXPORT Element linearGradient(std::vector<ui::Color> colors, ui::UnitPoint start,
                                                   ui::UnitPoint end);

}  // namespace platform::declarative
