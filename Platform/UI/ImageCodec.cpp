#include "Platform/UI/ImageCodec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform::ui {

namespace {

// Converts the pixbuf's RGB(A) rows to premultiplied ARGB words.
std::shared_ptr<Bitmap> toBitmap(GdkPixbuf* pixbuf, double scale) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = gdk_pixbuf_get_width(pixbuf);
    bitmap->height = gdk_pixbuf_get_height(pixbuf);
    bitmap->scale = scale;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
    bitmap->premultipliedARGB.reserve(size_t(bitmap->width) * size_t(bitmap->height));
    for (int y = 0; y < bitmap->height; ++y) {
        const guchar* pixel = rows + size_t(y) * size_t(stride);
        for (int x = 0; x < bitmap->width; ++x, pixel += channels) {
            const uint32_t alpha = hasAlpha ? pixel[3] : 255;
            auto premultiply = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
            bitmap->premultipliedARGB.push_back(alpha << 24 | premultiply(pixel[0]) << 16 | premultiply(pixel[1]) << 8 |
                                                premultiply(pixel[2]));
        }
    }
    return bitmap;
}

}  // namespace

std::optional<Image> ImageCodec::decode(const foundation::Data& bytes, double scale) {
    if (bytes.empty() || scale <= 0) {
        return std::nullopt;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<Image> image;
    if (pixbuf != nullptr && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        image = Image::bitmap(toBitmap(pixbuf, scale));
    }
    g_object_unref(loader);
    return image;
}

}  // namespace platform::ui
