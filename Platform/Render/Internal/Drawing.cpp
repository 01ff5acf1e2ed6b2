/*
 * Holds the drawing helpers that turn colours, shapes, images and gradients into cairo calls.
 * Shapes are first added to the context's path and then filled or stroked, which uses the path up.
 * Several helpers leave the colour they set in the context, while those that change line widths,
 * clips or transforms save and restore it. Next to the pixels, a DrawnReport can pass on what was
 * drawn and where: the innermost one on the current thread receives the reports. Missing pictures
 * become a placeholder that is both logged and reported.
 */
#include "Platform/Render/Internal/Drawing.h"

#include "Platform/Render/Internal/SymbolGlyphs.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <set>
#include <variant>

namespace platform::render::internal {

namespace {

// A cairo image surface over the bitmap's pixels (premultiplied ARGB, as cairo's ARGB32 stores them).
cairo_surface_t* surfaceOf(const ui::Bitmap& bitmap) {
    // Rows are copied one by one because cairo lays them out by its own stride. The surface owns
    // its copy, so it does not depend on the bitmap afterwards; the caller has to destroy it.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bitmap.width);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    // On failure cairo returns an error surface rather than null, so the caller can destroy it in
    // the same way.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        std::copy_n(bitmap.premultipliedARGB.begin() + static_cast<ptrdiff_t>(y) * bitmap.width, bitmap.width, row);
    }
    // Cairo has to be told about pixels written behind its back; the flush before the write is the
    // other half of that rule.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Maps the upright unit square of `rect` onto the stored bitmap for the image's orientation.
void applyOrientation(cairo_t* cairo, ui::ImageOrientation orientation, ui::Rect rect) {
    using O = ui::ImageOrientation;
    const double w = rect.size.width, h = rect.size.height;
    // Each call acts on the coordinates of the one before, so the last transform applies first to
    // a stored point.
    cairo_translate(cairo, rect.origin.x, rect.origin.y);
    switch (orientation) {
        case O::up: break;
        case O::down: cairo_translate(cairo, w, h); cairo_rotate(cairo, M_PI); break;
        // In a rect 30 wide and 20 high, the stored top-left corner lands at the bottom left, and
        // the stored top edge, 20 long, runs up the left side.
        case O::left: cairo_translate(cairo, 0, h); cairo_rotate(cairo, -M_PI / 2); break;
        case O::right: cairo_translate(cairo, w, 0); cairo_rotate(cairo, M_PI / 2); break;
        case O::upMirrored: cairo_translate(cairo, w, 0); cairo_scale(cairo, -1, 1); break;
        case O::downMirrored: cairo_translate(cairo, 0, h); cairo_scale(cairo, 1, -1); break;
        case O::leftMirrored: cairo_translate(cairo, w, h); cairo_rotate(cairo, -M_PI / 2); cairo_scale(cairo, -1, 1); break;
        case O::rightMirrored: cairo_rotate(cairo, M_PI / 2); cairo_scale(cairo, 1, -1); break;
    }
}

// For these orientations the stored width runs along the upright height, so drawImage has to swap
// the sides before it scales.
bool quarterTurned(ui::ImageOrientation orientation) {
    using O = ui::ImageOrientation;
    return orientation == O::left || orientation == O::right || orientation == O::leftMirrored ||
           orientation == O::rightMirrored;
}

}  // namespace

void drawActivityIndicator(cairo_t* cairo, ui::Rect rect, const ui::Color& color) {
    constexpr int kSpokes = 8;
    const double radius = std::min({rect.size.width, rect.size.height, kSpinnerSide}) / 2;
    if (radius <= 0) return;
    cairo_save(cairo);
    cairo_set_line_width(cairo, radius * 0.22);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Starts at the top and goes clockwise where y points down: spoke 0 is up, spoke 2 is
        // right.
        const double angle = -M_PI / 2 + 2 * M_PI * spoke / kSpokes;
        // Fades from full strength at spoke 0 to a quarter at spoke 7.
        const double fade = 1 - 0.75 * spoke / (kSpokes - 1);
        setColor(cairo, color.withAlpha(color.alpha() * fade));
        cairo_move_to(cairo, rect.midX() + std::cos(angle) * radius * 0.45, rect.midY() + std::sin(angle) * radius * 0.45);
        cairo_line_to(cairo, rect.midX() + std::cos(angle) * radius * 0.9, rect.midY() + std::sin(angle) * radius * 0.9);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

// Stays in effect after the call, so callers that must keep their source save the context first.
void setColor(cairo_t* cairo, const ui::Color& color) {
    cairo_set_source_rgba(cairo, color.red(), color.green(), color.blue(), color.alpha());
}

void addRoundedRect(cairo_t* cairo, ui::Rect rect, double radius) {
    // Half the shorter side is the limit: in a rect of 40 by 20 a radius of 15 becomes 10, which
    // gives round ends. A negative radius, as strokeRect may pass, becomes 0.
    const double r = std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
    if (r <= 0) {
        cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        return;
    }
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Without this, cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cairo);
    // Cairo joins each arc to the end of the one before with a straight line, so the four corners
    // produce the edges too.
    cairo_arc(cairo, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cairo, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cairo, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cairo, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

// Only appends to the current path; filling, stroking or clearing it is left to the caller. A step
// that is no move, line or curve closes the subpath.
void addPath(cairo_t* cairo, const ui::Path& path) {
    for (const auto& element : path.elements()) {
        std::visit(
            [cairo](const auto& step) {
                using S = std::decay_t<decltype(step)>;
                if constexpr (std::is_same_v<S, ui::PathMove>) {
                    cairo_move_to(cairo, step.to.x, step.to.y);
                } else if constexpr (std::is_same_v<S, ui::PathLine>) {
                    cairo_line_to(cairo, step.to.x, step.to.y);
                } else if constexpr (std::is_same_v<S, ui::PathCurve>) {
                    cairo_curve_to(cairo, step.control1.x, step.control1.y, step.control2.x, step.control2.y,
                                   step.to.x, step.to.y);
                } else {
                    cairo_close_path(cairo);
                }
            },
            element);
    }
}

// Fills whatever path is pending in the context along with the rect, so callers should come with
// an empty path.
void fillRect(cairo_t* cairo, ui::Rect rect, const ui::Color& color, double radius) {
    setColor(cairo, color);
    addRoundedRect(cairo, rect, radius);
    cairo_fill(cairo);
}

void strokeRect(cairo_t* cairo, ui::Rect rect, const ui::Color& color, double width, double radius) {
    if (width <= 0) return;
    cairo_save(cairo);
    setColor(cairo, color);
    cairo_set_line_width(cairo, width);
    addRoundedRect(cairo, rect.insetBy({width / 2, width / 2, width / 2, width / 2}), radius - width / 2);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

// Draws a symbol without a bitmap as a glyph and anything else from its pixels. False from the
// checks on the bitmap and the rect means that nothing was drawn.
bool drawImage(cairo_t* cairo, const ui::Image& image, ui::Rect rect, std::optional<ui::Color> tint) {
    if (image.kind() == ui::ImageKind::systemSymbol && !image.hasBitmap()) {
        // The image's own tint comes first, then the caller's, then black.
        return drawSymbol(cairo, image.name(), rect, image.tint().value_or(tint.value_or(ui::Color::black())));
    }
    const auto bitmap = image.pixels();
    // Empty sizes would divide by zero below or give cairo a transform it cannot invert.
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || rect.size.width <= 0 || rect.size.height <= 0) {
        return false;
    }
    cairo_surface_t* surface = surfaceOf(*bitmap);
    cairo_save(cairo);
    applyOrientation(cairo, image.orientation(), rect);
    const bool turned = quarterTurned(image.orientation());
    const double w = turned ? rect.size.height : rect.size.width, h = turned ? rect.size.width : rect.size.height;
    // From here on one unit is one stored pixel. For a quarter-turned image in a rect of 30 by 20,
    // the stored width is spread over 20.
    cairo_scale(cairo, w / bitmap->width, h / bitmap->height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Edge pixels repeat outwards, so a scaled image keeps crisp edges instead of fading into its surroundings.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(cairo, 0, 0, bitmap->width, bitmap->height);
    // Needed because the padded pattern goes on without end, and the paint below would cover the
    // whole context.
    cairo_clip(cairo);
    // An image's own tint applies in any rendering mode, the caller's only to template images. A
    // template without either is drawn in its own colours.
    const auto drawnTint = image.renderingMode() == ui::RenderingMode::alwaysTemplate || image.tint()
                               ? (image.tint() ? image.tint() : tint)
                               : std::nullopt;
    if (drawnTint) {
        setColor(cairo, *drawnTint);
        // Uses only the alpha of the pixels, so their colours are replaced by the tint.
        cairo_mask(cairo, pattern);
    } else {
        cairo_set_source(cairo, pattern);
        cairo_paint(cairo);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cairo);
    cairo_surface_destroy(surface);
    return true;
}

void fillGradient(cairo_t* cairo, ui::Rect rect, const std::vector<ui::Color>& colors, ui::UnitPoint start,
                  ui::UnitPoint end, const std::vector<double>& locations) {
    if (colors.empty()) return;
    const auto at = [&](ui::UnitPoint p) {
        return ui::Point{rect.origin.x + p.x * rect.size.width, rect.origin.y + p.y * rect.size.height};
    };
    const ui::Point from = at(start), to = at(end);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    for (size_t index = 0; index < colors.size(); ++index) {
        // Colours without a location are spread evenly by their index: three colours fall at 0,
        // 0.5 and 1. The single-colour case avoids dividing by zero.
        const double offset = index < locations.size() ? locations[index]
                              : colors.size() == 1   ? 0
                                                     : double(index) / double(colors.size() - 1);
        const auto& c = colors[index];
        cairo_pattern_add_color_stop_rgba(pattern, offset, c.red(), c.green(), c.blue(), c.alpha());
    }
    cairo_set_source(cairo, pattern);
    cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(cairo);
    // The context holds its own reference to the pattern, so this releases only ours.
    cairo_pattern_destroy(pattern);
}

namespace {
// The innermost live DrawnReport of this thread; the outer ones are linked through outer_.
thread_local DrawnReport* currentReport = nullptr;
}  // namespace

// Keeps the address of `drawn`, not a copy, so the function must outlive the report. An empty
// function makes reporting inactive, even if an outer report is listening.
DrawnReport::DrawnReport(const std::function<void(const DrawnFrame&)>& drawn, double scale)
    : drawn_(drawn ? &drawn : nullptr), scale_(scale), outer_(currentReport) {
    currentReport = this;
}

// Puts the outer report back, which works only if reports end in reverse order on the thread that
// made them.
DrawnReport::~DrawnReport() { currentReport = outer_; }

bool DrawnReport::active() { return currentReport && currentReport->drawn_; }

// Converts the rect to device coordinates and divides by the scale: at a scale of 2, device pixels
// 20 to 60 become 10 to 30.
void DrawnReport::report(cairo_t* cairo, DrawnFrame::Kind kind, const std::string& name, ui::Rect rect) {
    if (!active()) return;
    double x1 = rect.minX(), y1 = rect.minY(), x2 = rect.maxX(), y2 = rect.maxY();
    cairo_user_to_device(cairo, &x1, &y1);
    cairo_user_to_device(cairo, &x2, &y2);
    const double scale = currentReport->scale_;
    // A mirrored or turned context can swap the corners, hence the minimum and the absolute
    // differences.
    const ui::Rect drawn{{std::min(x1, x2) / scale, std::min(y1, y2) / scale},
                         {std::abs(x2 - x1) / scale, std::abs(y2 - y1) / scale}};
    (*currentReport->drawn_)(DrawnFrame{kind, name, drawn});
}

void drawPlaceholder(cairo_t* cairo, ui::Rect rect, const std::string& what) {
    logOnce("no picture for " + what + ", drew a placeholder");
    // Comes before the size check, so an empty placeholder is still logged and reported.
    DrawnReport::report(cairo, DrawnFrame::Kind::placeholder, what, rect);
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    fillRect(cairo, rect, ui::Color::rgb255(229, 229, 234));
    cairo_save(cairo);
    setColor(cairo, ui::Color::rgb255(174, 174, 178));
    cairo_set_line_width(cairo, 1);
    cairo_move_to(cairo, rect.minX(), rect.minY());
    cairo_line_to(cairo, rect.maxX(), rect.maxY());
    cairo_move_to(cairo, rect.maxX(), rect.minY());
    cairo_line_to(cairo, rect.minX(), rect.maxY());
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

const ui::Color& separatorColor() {
    static const ui::Color color = ui::Color::rgb255(198, 198, 200);
    return color;
}

const ui::Color& barColor() {
    static const ui::Color color = ui::Color::rgb255(249, 249, 249);
    return color;
}

double lengthOr(std::optional<double> length, double ideal) {
    // An infinite or NaN length counts as none, so the ideal is used.
    return length && std::isfinite(*length) ? *length : ideal;
}

// Shares out the free space by the unit factors, where 0 is the start, 0.5 the middle and 1 the
// end. A width of 20 in an outer width of 100 starting at 10 lands at 50 for 0.5; a size larger
// than the outer rect sticks out.
ui::Rect placed(ui::Size size, ui::Rect outer, double unitX, double unitY) {
    return {{outer.origin.x + (outer.size.width - size.width) * unitX,
             outer.origin.y + (outer.size.height - size.height) * unitY},
            size};
}

void logOnce(const std::string& message) {
    static std::mutex mutex;
    static auto* seen = new std::set<std::string>();  // never destroyed, like the text engine that logs here
    std::lock_guard lock(mutex);
    // The insert tells whether the message is new. The lock covers the output as well, so lines
    // from different threads do not mix here.
    if (seen->insert(message).second) std::cerr << "render: " << message << std::endl;
}

}  // namespace platform::render::internal
