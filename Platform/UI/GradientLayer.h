// A layer that fills itself with a linear gradient, as data: the colours, their positions and the line
// from the start point to the end point (unit coordinates of the layer's bounds). Nothing is drawn.
//
// Thread safety: main thread only, like every layer.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Layer.h"

#include <optional>
#include <vector>

namespace platform::ui {

class PLATFORM_UI_EXPORT GradientLayer : public Layer {
public:
    std::vector<Color> colors;
    // The colours' positions from 0 to 1; none = evenly spaced.
    std::optional<std::vector<double>> locations;
    UnitPoint startPoint{0.5, 0};
    UnitPoint endPoint{0.5, 1};
};

}  // namespace platform::ui
