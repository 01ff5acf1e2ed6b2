/*
 * Creates a cairo surface sized in pixels, lets the caller's block draw on it in points, and
 * copies the result into a bitmap wrapped as an image. The surface and context live for one call,
 * so the block must not keep the context it is given.
 */
#include "Platform/UI/GraphicsImageRenderer.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace platform::ui {

namespace {

// Pixels for `points` at `scale`, rounded up; 0 when there are none or more than cairo takes.
int pixelsFor(double points, double scale) {
    // The small subtraction absorbs floating-point noise: 100 points at scale 1.1 give
    // 110.00000000000001, which would otherwise round up to 111.
    const double pixels = std::ceil(points * scale - 1e-9);
    // A NaN fails both comparisons and yields 0.
    return pixels >= 1 && pixels <= 32767 ? int(pixels) : 0;
}

std::shared_ptr<Bitmap> bitmapOf(cairo_surface_t* surface, double scale) {
    // Completes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = cairo_image_surface_get_width(surface);
    bitmap->height = cairo_image_surface_get_height(surface);
    bitmap->scale = scale;
    bitmap->premultipliedARGB.resize(size_t(bitmap->width) * size_t(bitmap->height));
    const unsigned char* rows = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap->height; ++y) {
        std::memcpy(bitmap->premultipliedARGB.data() + size_t(y) * size_t(bitmap->width), rows + size_t(y) * size_t(stride),
                    size_t(bitmap->width) * sizeof(uint32_t));
    }
    return bitmap;
}

}  // namespace

GraphicsImageRenderer::GraphicsImageRenderer(Size size, double scale) : size_(size), scale_(scale) {}

std::optional<Image> GraphicsImageRenderer::image(const std::function<void(GraphicsContext&)>& draw) const {
    // Written as a negation so that a NaN scale is refused too.
    if (!(scale_ > 0)) return std::nullopt;
    const int width = pixelsFor(size_.width, scale_), height = pixelsFor(size_.height, scale_);
    if (width == 0 || height == 0) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::optional<Image> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cairo = cairo_create(surface);
        // From here on, one unit in the block is one point.
        cairo_scale(cairo, scale_, scale_);
        GraphicsContext context(cairo);
        draw(context);
        cairo_destroy(cairo);
        image = Image::bitmap(bitmapOf(surface, scale_));
    }
    // Also releases an error surface; the image holds its own copy of the pixels.
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace platform::ui
