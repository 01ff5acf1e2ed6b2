#include "Platform/Render/Internal/PNGEncoder.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace platform::render::internal {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<foundation::Data*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// One row of premultiplied native-endian ARGB as straight RGBA bytes.
void straightRow(const uint32_t* pixels, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t argb = pixels[x];
        const unsigned alpha = argb >> 24;
        const auto straight = [alpha](unsigned channel) {
            return static_cast<unsigned char>(alpha == 0 ? 0 : alpha == 255 ? channel : (channel * 255 + alpha / 2) / alpha);
        };
        out[4 * x] = straight((argb >> 16) & 0xff);
        out[4 * x + 1] = straight((argb >> 8) & 0xff);
        out[4 * x + 2] = straight(argb & 0xff);
        out[4 * x + 3] = static_cast<unsigned char>(alpha);
    }
}

// libpng reports errors by jumping back here; only plain values live in this frame. Rows are converted
// one at a time into `row`, so the picture is never held twice.
bool writeRows(png_structp png, png_infop info, const unsigned char* data, int width, int height, int stride,
               unsigned char* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, Z_BEST_SPEED);
    // Screens are mostly runs of one colour, which the sub filter turns into runs of zeros: run-length
    // matching finds those as well as a full search for earlier strings does, at a fraction of its time.
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        straightRow(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride)), width,
                    row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::optional<foundation::Data> encodePNG(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0) return std::nullopt;
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    foundation::Data bytes;
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    const bool written = writeRows(png, info, data, width, height, stride, row.data());
    png_destroy_write_struct(&png, &info);
    if (!written) return std::nullopt;
    return bytes;
}

}  // namespace platform::render::internal
