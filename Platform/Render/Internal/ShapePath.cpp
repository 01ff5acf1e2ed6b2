/*
 * Builds the outline of an element as the cairo context's current path, and draws content over a
 * shadow made from that content's own coverage. The outline is only laid down, not painted, so the
 * caller decides what to do with it. The shadow needs no outline: the content is drawn once into a
 * group, which then serves as mask for the shadow and as source for the content itself.
 */
#include "Platform/Render/Internal/ShapePath.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/UI/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::render::internal {

namespace d = platform::declarative;

void addShapePath(cairo_t* cairo, const d::Element& shape, ui::Rect rect) {
    cairo_new_path(cairo);  // nothing drawn before (a text's current point) joins the outline
    if (shape.kind() != d::ElementKind::shape) {
        cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        return;
    }
    const d::ShapeSpec& spec = shape.spec<d::ShapeSpec>();
    switch (spec.kind) {
        case d::ShapeKind::rectangle:
            cairo_rectangle(cairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
            return;
        case d::ShapeKind::roundedRectangle: addRoundedRect(cairo, rect, spec.cornerSize.width); return;
        case d::ShapeKind::roundedCorners:
            addPath(cairo, ui::Path::roundedRect(rect, spec.corners, spec.cornerSize));
            return;
        case d::ShapeKind::circle: {
            const double radius = std::min(rect.size.width, rect.size.height) / 2;
            cairo_new_sub_path(cairo);
            // A trimmed circle is the part of its outline from `from` to `to`, starting at the right.
            const auto* trim = shape.modifier<d::Trim>();
            // A trim from 0.25 to 0.5 gives the arc from π/2 to π. The arc stays open, and when
            // `to` is not above `from` the path stays empty, so nothing of the circle shows.
            if (trim) {
                const double from = std::clamp(trim->from, 0.0, 1.0), to = std::clamp(trim->to, 0.0, 1.0);
                if (to > from) cairo_arc(cairo, rect.midX(), rect.midY(), radius, 2 * M_PI * from, 2 * M_PI * to);
                return;
            }
            cairo_arc(cairo, rect.midX(), rect.midY(), radius, 0, 2 * M_PI);
            cairo_close_path(cairo);
            return;
        }
    }
}

void drawShadowed(cairo_t* cairo, const ui::Color& color, double radius, ui::Point offset,
                  const std::function<void()>& draw) {
    // The group also saves the context's state, so what `draw` changes there ends with the pop.
    cairo_push_group(cairo);
    draw();
    cairo_pattern_t* content = cairo_pop_group(cairo);
    const int steps = radius > 0 ? 4 : 1;
    const double spread = radius / 2;
    cairo_save(cairo);
    // The copies share the alpha: at 0.4 each of four gets 0.1, and where all overlap they build
    // up to 1 − 0.9⁴, about 0.34.
    cairo_set_source_rgba(cairo, color.red(), color.green(), color.blue(), color.alpha() / steps);
    for (int step = 0; step < steps; ++step) {
        const double angle = step * M_PI / 2;
        cairo_save(cairo);
        // With radius 8 the copies lie 4 to each side of `offset` along both axes; with radius 0
        // the single copy lies exactly at it.
        cairo_translate(cairo, offset.x + spread * std::cos(angle), offset.y + spread * std::sin(angle));
        cairo_mask(cairo, content);
        cairo_restore(cairo);
    }
    cairo_restore(cairo);
    // Set after the restore, so the content lands unshifted, on top of its shadow.
    cairo_set_source(cairo, content);
    cairo_paint(cairo);
    cairo_pattern_destroy(content);
}

}  // namespace platform::render::internal
