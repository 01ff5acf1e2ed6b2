#include "Outside/Marrowind/StandardIcon.h"

#include "Outside/Marrowind/IconDrawing.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

namespace outside::marrowind {

namespace {

// RGBA packed as gdk_pixbuf_fill expects it (red in the most significant byte).
guint32 packed(const std::optional<Color>& color) {
    if (!color) return 0;
    return guint32{channelByte(color->red)} << 24 | guint32{channelByte(color->green)} << 16 |
           guint32{channelByte(color->blue)} << 8 | guint32{channelByte(color->alpha)};
}

}  // namespace

std::optional<Image> makeStandardIconImage(platform::foundation::Data png, int side, int type) {
    return Image(std::move(png), side, side, type);
}

std::optional<Image> qvdsIconStandard(int type, std::optional<Color>, std::optional<Color> backgroundColor, int size) {
    if (size <= 0) return std::nullopt;
    const int side = std::min(size, kMaximumStandardIconSide);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    if (pixbuf) gdk_pixbuf_fill(pixbuf, packed(backgroundColor));
    auto png = takeAsPNG(pixbuf);
    if (!png) return std::nullopt;
    return makeStandardIconImage(std::move(*png), side, type);
}

}  // namespace outside::marrowind
