#include "Outside/Marrowind/UtilityIcon.h"

#include "Outside/Marrowind/DesignTokens.h"
#include "Outside/Marrowind/IconDrawing.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>

namespace outside::marrowind {

namespace {

// Paints a disc of `rgba` centred in the transparent square `pixbuf`, 0.8 of its side across.
void paintDisc(GdkPixbuf* pixbuf, int side, const std::array<guchar, 4>& rgba) {
    gdk_pixbuf_fill(pixbuf, 0);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const double centre = side / 2.0;
    const double radius = side * 0.4;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - centre;
            if (dx * dx + dy * dy > radius * radius) continue;
            std::copy(rgba.begin(), rgba.end(), pixels + y * stride + x * 4);
        }
    }
}

}  // namespace

std::optional<Image> makeUtilityIconImage(platform::foundation::Data png, int side, int number) {
    return Image(std::move(png), side, side, std::nullopt, number);
}

std::optional<Image> qvdsIconUtility(int number, std::optional<Color> color, int size) {
    if (size <= 0 || !utilityIconToken(number)) return std::nullopt;
    const int side = std::min(size, kMaximumUtilityIconSide);
    const Color tint = color.value_or(Color{0, 0, 0, 1});
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    if (pixbuf) {
        paintDisc(pixbuf, side,
                  {channelByte(tint.red), channelByte(tint.green), channelByte(tint.blue), channelByte(tint.alpha)});
    }
    auto png = takeAsPNG(pixbuf);
    if (!png) return std::nullopt;
    return makeUtilityIconImage(std::move(*png), side, number);
}

}  // namespace outside::marrowind
