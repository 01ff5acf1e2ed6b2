// A layer that draws a path, as data: the outline, its fill and its stroke. Set as another layer's mask,
// its path is the part of that layer that shows. Nothing is drawn here.
//
// Thread safety: main thread only, like every layer.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Path.h"

#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT ShapeLayer : public Layer {
public:
    std::optional<Path> path;
    // Opaque black unless set, as on the platform; none = not filled.
    std::optional<Color> fillColor = Color::black();
    std::optional<Color> strokeColor;
    double lineWidth = 1;
};

}  // namespace platform::ui
