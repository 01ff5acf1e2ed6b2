/*
 * Translates drawing calls into cairo operations. Colours, line width and blend mode wait in
 * fields and are handed to cairo at each fill or stroke, while translate and scale change cairo's
 * matrix at once. Shapes become paths that go through one fill method. Images are copied to a
 * temporary surface and painted into a unit square, which the two image methods first place, turn
 * or flip inside a saved cairo state.
 */
#include "Platform/UI/GraphicsContext.h"

#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <cairo.h>

#include <cstring>
#include <numbers>
#include <variant>

namespace platform::ui {

namespace {

cairo_operator_t operatorFor(BlendMode mode) {
    switch (mode) {
        case BlendMode::colorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        // Cairo's IN operator is not bounded by the shape: it also clears what lies outside it, up
        // to the clip.
        case BlendMode::sourceIn: return CAIRO_OPERATOR_IN;
        case BlendMode::normal:
        case BlendMode::sourceOver: return CAIRO_OPERATOR_OVER;
    }
    // Reached only by a value that is none of the enumerators.
    return CAIRO_OPERATOR_OVER;
}

void addPath(cairo_t* cairo, const Path& path) {
    // Drops whatever path cairo still holds, so that earlier points do not join this shape.
    cairo_new_path(cairo);
    for (const auto& element : path.elements()) {
        if (const auto* move = std::get_if<PathMove>(&element)) cairo_move_to(cairo, move->to.x, move->to.y);
        if (const auto* line = std::get_if<PathLine>(&element)) cairo_line_to(cairo, line->to.x, line->to.y);
        if (const auto* curve = std::get_if<PathCurve>(&element)) {
            cairo_curve_to(cairo, curve->control1.x, curve->control1.y, curve->control2.x, curve->control2.y,
                           curve->to.x, curve->to.y);
        }
        if (std::holds_alternative<PathClose>(element)) cairo_close_path(cairo);
    }
}

// A cairo surface holding a copy of the bitmap's premultiplied ARGB words (cairo's own pixel format).
cairo_surface_t* surfaceOf(const Bitmap& bitmap) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    // Cairo returns an error surface, not null, on failure. The caller checks its status and
    // destroys it in either case.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* rows = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y) {
        // Copied row by row because the bitmap's rows are packed at width words each, while
        // cairo's rows start stride bytes apart.
        std::memcpy(rows + size_t(y) * size_t(stride), bitmap.premultipliedARGB.data() + size_t(y) * size_t(bitmap.width),
                    size_t(bitmap.width) * sizeof(uint32_t));
    }
    // Tells cairo that the pixels were changed behind its back, so it does not use stale cached
    // contents.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The matrix from stored pixel coordinates (w x h) to upright ones, per orientation.
cairo_matrix_t uprightMatrix(ImageOrientation orientation, double w, double h) {
    // The arguments are xx, yx, xy, yy, x0, y0, giving x' = xx*x + xy*y + x0 and y' = yx*x + yy*y
    // + y0. For right with a stored 4 x 2 bitmap, x' = 2 - y and y' = x: the stored corner (0,0)
    // lands at (2,0), the top right of an upright 2 x 4 image.
    cairo_matrix_t m;
    switch (orientation) {
        case ImageOrientation::up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
        case ImageOrientation::upMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
        case ImageOrientation::down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
        case ImageOrientation::downMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
        case ImageOrientation::leftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
        case ImageOrientation::right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
        case ImageOrientation::rightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
        case ImageOrientation::left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
    }
    return m;
}

// These four orientations swap the axes, so the upright image is h wide and w high.
bool isQuarterTurn(ImageOrientation orientation) {
    return orientation == ImageOrientation::left || orientation == ImageOrientation::right ||
           orientation == ImageOrientation::leftMirrored || orientation == ImageOrientation::rightMirrored;
}

}  // namespace

void GraphicsContext::setFillColor(Color color) { fill_ = color; }

void GraphicsContext::setStrokeColor(Color color) { stroke_ = color; }

void GraphicsContext::setLineWidth(double width) { lineWidth_ = width; }

void GraphicsContext::setBlendMode(BlendMode mode) { blendMode_ = mode; }

void GraphicsContext::translate(double x, double y) { cairo_translate(cairo_, x, y); }

void GraphicsContext::scale(double sx, double sy) { cairo_scale(cairo_, sx, sy); }

void GraphicsContext::setSource(Color color) {
    cairo_set_source_rgba(cairo_, color.red(), color.green(), color.blue(), color.alpha());
}

void GraphicsContext::applyBlendMode() { cairo_set_operator(cairo_, operatorFor(blendMode_)); }

void GraphicsContext::fill(Rect rect) {
    Path path;
    // Gives the corners a fixed order even for a negative width or height.
    const Rect r = rect.standardized();
    path.move(r.origin);
    path.line({r.maxX(), r.minY()});
    path.line({r.maxX(), r.maxY()});
    path.line({r.minX(), r.maxY()});
    path.close();
    fill(path);
}

void GraphicsContext::fillEllipse(Rect rect) { fill(Path::ellipse(rect)); }

void GraphicsContext::fill(const Path& path) {
    addPath(cairo_, path);
    setSource(fill_);
    applyBlendMode();
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
    // Filling also clears cairo's current path, so nothing is left for the next call.
    cairo_fill(cairo_);
}

void GraphicsContext::stroke(const Path& path) {
    addPath(cairo_, path);
    setSource(stroke_);
    applyBlendMode();
    // Cairo measures the width in the space current at the stroke: after scale(2, 2), a width of 1
    // covers 2 units of the unscaled space.
    cairo_set_line_width(cairo_, lineWidth_);
    cairo_stroke(cairo_);
}

// Paints the stored bitmap into the unit square (0,0)-(1,1) of the current space.
void GraphicsContext::drawStored(const Image& image) {
    // The caller has already checked that the bitmap exists and has positive sides. It also saves
    // and restores the cairo state, because the scale and source set here stay changed.
    const auto bitmap = image.pixels();
    cairo_surface_t* surface = surfaceOf(*bitmap);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Makes one unit equal one bitmap pixel. It has to come before the source is set, since
        // cairo fixes the source's placement by the matrix in force at that moment.
        cairo_scale(cairo_, 1.0 / bitmap->width, 1.0 / bitmap->height);
        cairo_set_source_surface(cairo_, surface, 0, 0);
        // Repeats the edge pixels outwards, so that scaling does not blend transparent black into
        // the image's borders.
        cairo_pattern_set_extend(cairo_get_source(cairo_), CAIRO_EXTEND_PAD);
        applyBlendMode();
        cairo_rectangle(cairo_, 0, 0, bitmap->width, bitmap->height);
        cairo_fill(cairo_);
    }
    // Drops this function's reference only; cairo keeps its own for as long as the surface is its
    // source.
    cairo_surface_destroy(surface);
}

void GraphicsContext::draw(const Image& image, Rect rect) {
    const auto bitmap = image.pixels();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return;
    const double w = bitmap->width, h = bitmap->height;
    const bool turned = isQuarterTurn(image.orientation());
    cairo_save(cairo_);
    cairo_translate(cairo_, rect.origin.x, rect.origin.y);
    // The latest transform applies to the points first, so the steps read backwards: unit square
    // to stored pixels, to upright pixels, to the rect. A stored 4 x 2 bitmap turned right into a
    // 20 x 40 rect is scaled by 20 / 2 = 10 and 40 / 4 = 10.
    cairo_scale(cairo_, rect.size.width / (turned ? h : w), rect.size.height / (turned ? w : h));
    cairo_matrix_t upright = uprightMatrix(image.orientation(), w, h);
    cairo_transform(cairo_, &upright);
    cairo_scale(cairo_, w, h);
    drawStored(image);
    cairo_restore(cairo_);
}

void GraphicsContext::drawBitmap(const Image& image, Rect rect) {
    const auto bitmap = image.pixels();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return;
    cairo_save(cairo_);
    cairo_translate(cairo_, rect.origin.x, rect.maxY());
    // The negative height makes y run upwards from the bottom edge. In a rect from y 10 to 40, the
    // first row starts at 40 and the last ends at 10.
    cairo_scale(cairo_, rect.size.width, -rect.size.height);
    drawStored(image);
    cairo_restore(cairo_);
}

}  // namespace platform::ui
