// The two drawings under the action icons: recolouring a picture, and a picture centred on a filled disc.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"
#include "Yarrowel/Export.h"

#include <optional>

namespace yarrowel {

// An image of the picture's size in which every pixel the picture covers takes `color`, with the picture's
// coverage as alpha (colour burn, then source-in); none for a picture without a bitmap (nothing is drawn).
YARROWEL_EXPORT std::optional<platform::ui::Image> tintedImage(const platform::ui::Image& image,
                                                               const platform::ui::Color& color, double scale);
// A canvas of `canvasSize` with, when a disc colour is given, the ellipse inscribed in it filled, and the
// picture scaled to `iconSize` centred on `center`. The empty image when the canvas has no pixels.
YARROWEL_EXPORT platform::ui::Image circledIconImage(const platform::ui::Image& icon,
                                                     std::optional<platform::ui::Color> circleColor,
                                                     platform::ui::Size iconSize, platform::ui::Size canvasSize,
                                                     platform::ui::Point center, double scale);

}  // namespace yarrowel
