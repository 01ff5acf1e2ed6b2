// Makes a bitmap image by running a drawing block on a transparent canvas (over cairo).
//
// Thread safety: any thread; a renderer holds only its size and scale.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <functional>
#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT GraphicsImageRenderer {
public:
    // A canvas of `size` points at `scale` pixels per point.
    GraphicsImageRenderer(Size size, double scale);

    // A bitmap of size x scale pixels (rounded up) at that scale, drawn by `draw`; none when the canvas
    // has no pixels (a zero or negative side, a scale not above 0) or is too large to allocate.
    std::optional<Image> image(const std::function<void(GraphicsContext&)>& draw) const;

private:
    Size size_;
    double scale_;
};

}  // namespace platform::ui
