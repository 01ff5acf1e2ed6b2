/*
 * Draws a standard icon in two layers, the rounded tile and then the glyph over it, and wraps the
 * PNG in an Image tagged with the requested type.
 */
#include "Outside/Marrowind/StandardIcon.h"

#include "Outside/Marrowind/DesignTokens.h"
#include "Outside/Marrowind/IconDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace outside::marrowind {

namespace {

// A square with rounded corners over the whole canvas.
void addTile(cairo_t* cairo, int side) {
    // The radius is an eighth of the side, 128 at 1024. The arcs run clockwise from the top right
    // corner, and cairo joins them with the straight edges.
    const double radius = side * 0.125;
    constexpr double kQuarter = 3.14159265358979323846 / 2;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, side - radius, radius, radius, -kQuarter, 0);
    cairo_arc(cairo, side - radius, side - radius, radius, 0, kQuarter);
    cairo_arc(cairo, radius, side - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cairo, radius, radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cairo);
}

}  // namespace

// Image's private constructor admits this friend, which skips decoding: `side` must be the real
// pixel size of `png`.
std::optional<Image> makeStandardIconImage(platform::foundation::Data png, int side, int type) {
    return Image(std::move(png), side, side, type);
}

std::optional<Image> qvdsIconStandard(int type, std::optional<Color> color, std::optional<Color> backgroundColor,
                                      int size) {
    if (size <= 0) return std::nullopt;
    // Size 4000 is drawn at 1024, and the image then reports 1024 as its width and height.
    const int side = std::min(size, kMaximumStandardIconSide);
    const auto token = standardIconToken(type);
    auto png = drawnPNG(side, [&](cairo_t* cairo) {
        addTile(cairo, side);
        setSource(cairo, backgroundColor.value_or(token.color));
        cairo_fill(cairo);
        setSource(cairo, color.value_or(Color{1, 1, 1, 1}));
        return paintGlyph(cairo, token.glyph, side, 0.18);
    });
    if (!png) return std::nullopt;
    return makeStandardIconImage(std::move(*png), side, type);
}

}  // namespace outside::marrowind
