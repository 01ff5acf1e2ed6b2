#include "Outside/Marrowind/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace outside::marrowind {

std::optional<Image> Image::decode(const platform::foundation::Data& data) {
    if (data.empty()) return std::nullopt;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(data.data()), data.size(), nullptr) != FALSE;
    // Closing is needed in every case; it reports truncated or undecodable data.
    bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
    std::optional<Image> image;
    if (written && closed) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
            image = Image(data, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), std::nullopt);
        }
    }
    g_object_unref(loader);
    return image;
}

}  // namespace outside::marrowind
