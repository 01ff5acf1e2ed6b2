/*
 * Runs a caller's drawing on an in-memory cairo surface and collects the PNG encoding in a Data
 * value, releasing the cairo objects on each return path.
 */
#include "Outside/Marrowind/IconDrawing.h"

#include "Platform/Render/IconFont.h"

#include <cairo.h>

namespace outside::marrowind {

namespace {

// Cairo may hand over the PNG in several pieces, so each one is appended to the Data that
// `closure` points to.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<platform::foundation::Data*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<platform::foundation::Data> drawnPNG(int side, const std::function<bool(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface rather than null, and destroying it is
        // allowed.
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cairo = cairo_create(surface);
    const bool drawn = draw(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    platform::foundation::Data png;
    // A drawing that answered false is never encoded.
    const bool encoded = drawn && cairo_surface_write_to_png_stream(surface, appendBytes, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!encoded) return std::nullopt;
    return png;
}

void setSource(cairo_t* cairo, const Color& color) {
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
}

bool paintGlyph(cairo_t* cairo, std::string_view glyph, int side, double inset) {
    // For side 100 and inset 0.18 the margin is 18, which leaves the glyph a box of 64.
    const double margin = side * inset;
    return platform::render::IconFont::paint(cairo, glyph, margin, margin, side - 2 * margin);
}

}  // namespace outside::marrowind
