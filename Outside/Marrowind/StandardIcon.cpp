#include "Outside/Marrowind/StandardIcon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>

namespace outside::marrowind {

namespace {

guint32 channel(double component) { return static_cast<guint32>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0)); }

// RGBA packed as gdk_pixbuf_fill expects it (red in the most significant byte).
guint32 packed(const std::optional<Color>& color) {
    if (!color) return 0;
    return channel(color->red) << 24 | channel(color->green) << 16 | channel(color->blue) << 8 | channel(color->alpha);
}

}  // namespace

std::optional<Image> makeStandardIconImage(platform::foundation::Data png, int side, int type) {
    return Image(std::move(png), side, side, type);
}

std::optional<Image> qvdsIconStandard(int type, std::optional<Color>, std::optional<Color> backgroundColor, int size) {
    if (size <= 0) return std::nullopt;
    const int side = std::min(size, kMaximumStandardIconSide);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    if (!pixbuf) return std::nullopt;
    gdk_pixbuf_fill(pixbuf, packed(backgroundColor));
    gchar* buffer = nullptr;
    gsize length = 0;
    bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr) != FALSE;
    g_object_unref(pixbuf);
    if (!saved) return std::nullopt;
    platform::foundation::Data png(buffer, length);
    g_free(buffer);
    return makeStandardIconImage(std::move(png), side, type);
}

}  // namespace outside::marrowind
