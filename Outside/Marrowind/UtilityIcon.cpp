/*
 * Makes an icon in three steps: it looks up the number's token, draws the token's glyph into a
 * square PNG, and wraps the bytes in an Image.
 */
#include "Outside/Marrowind/UtilityIcon.h"

#include "Outside/Marrowind/DesignTokens.h"
#include "Outside/Marrowind/IconDrawing.h"

#include <algorithm>

namespace outside::marrowind {

std::optional<Image> makeUtilityIconImage(platform::foundation::Data png, int side, int number) {
    return Image(std::move(png), side, side, std::nullopt, number);
}

std::optional<Image> qvdsIconUtility(int number, std::optional<Color> color, int size) {
    const auto token = utilityIconToken(number);
    if (size <= 0 || !token) return std::nullopt;
    // The reduced side is used for both the drawing and the Image, so the recorded width and
    // height match the picture.
    const int side = std::min(size, kMaximumUtilityIconSide);
    const Color tint = color.value_or(Color{0, 0, 0, 1});
    auto png = drawnPNG(side, [&](cairo_t* cairo) {
        setSource(cairo, tint);
        return paintGlyph(cairo, token->glyph, side, 0);
    });
    if (!png) return std::nullopt;
    return makeUtilityIconImage(std::move(*png), side, number);
}

}  // namespace outside::marrowind
