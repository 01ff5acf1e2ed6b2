#include "Outside/Marrowind/IconDrawing.h"

#include <algorithm>
#include <cmath>

namespace outside::marrowind {

std::uint8_t channelByte(double component) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}

std::optional<platform::foundation::Data> takeAsPNG(GdkPixbuf* pixbuf) {
    if (!pixbuf) return std::nullopt;
    gchar* buffer = nullptr;
    gsize length = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr) != FALSE;
    g_object_unref(pixbuf);
    if (!saved) return std::nullopt;
    platform::foundation::Data png(buffer, length);
    g_free(buffer);
    return png;
}

}  // namespace outside::marrowind
