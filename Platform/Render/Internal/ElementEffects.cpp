// The drawing modifiers of ElementPainter: backgrounds, overlays, opacity, clip shapes, shadows and
// rotation (a list draws its rows' badges). Layout modifiers are in ElementPainter.cpp.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/Render/Internal/ShapePath.h"

#include <cairo.h>

#include <cmath>

namespace platform::render::internal {

namespace d = platform::declarative;

// Draws the modifier at level - 1 and leaves what it wraps to drawAt one level further in. The
// order of the calls is the stacking order: a background goes down before inner, an overlay after
// it. The rect is passed inwards unchanged, since none of these modifiers takes part in layout.
void ElementPainter::drawEffect(const d::Element& element, size_t level, const Inherited& inherited, ui::Rect rect) {
    const d::Modifier& modifier = element.modifiers()[level - 1];
    const auto inner = [&] { drawAt(element, level - 1, inherited, rect); };
    const auto layer = [&](const d::Element& content, d::Alignment alignment) {
        // The element's full rect is the proposal for the layer's content, so a flexible
        // background can fill it while a smaller one is placed by its alignment.
        const ui::Size size = measure(content, inherited, {rect.size.width, rect.size.height});
        draw(content, inherited, placed(size, rect, alignmentX(alignment), alignmentY(alignment)));
    };
    if (const auto* color = std::get_if<d::BackgroundColor>(&modifier)) {
        fillRect(cairo_, intoSafeArea(rect, ui::Edges::all), color->color);  // a colour reaches under the bars
        inner();
    } else if (const auto* background = std::get_if<d::Background>(&modifier)) {
        layer(background->content, background->alignment);
        inner();
    } else if (const auto* overlay = std::get_if<d::Overlay>(&modifier)) {
        inner();
        layer(overlay->content, overlay->alignment);
    } else if (const auto* opacity = std::get_if<d::Opacity>(&modifier)) {
        // The content is painted into a group and blended once. Fading each shape on its own would
        // let overlapping shapes show through one another.
        cairo_push_group(cairo_);
        inner();
        cairo_pop_group_to_source(cairo_);
        cairo_paint_with_alpha(cairo_, std::clamp(opacity->value, 0.0, 1.0));
    } else if (const auto* clip = std::get_if<d::ClipShape>(&modifier)) {
        // A cairo clip can be narrowed but not widened again, so the saved state is what ends it
        // for later siblings.
        cairo_save(cairo_);
        addShapePath(cairo_, clip->shape, rect);
        cairo_clip(cairo_);
        inner();
        cairo_restore(cairo_);
    } else if (const auto* shadow = std::get_if<d::Shadow>(&modifier)) {
        drawShadowed(cairo_, shadow->spec.color, shadow->spec.radius, {shadow->spec.x, shadow->spec.y}, inner);
    } else if (const auto* rotation = std::get_if<d::Rotation>(&modifier)) {
        cairo_save(cairo_);
        // Cairo applies the last transform to the points first: the centre moves to the origin,
        // the turn happens there, and the centre moves back. At 90 degrees a 100 by 20 rect
        // centred on (50, 10) covers x 40 to 60 and y -40 to 60.
        cairo_translate(cairo_, rect.midX(), rect.midY());
        cairo_rotate(cairo_, rotation->degrees * M_PI / 180);
        cairo_translate(cairo_, -rect.midX(), -rect.midY());
        inner();
        cairo_restore(cairo_);
    } else {
        // Modifiers without a drawing of their own, such as a font already taken up by inherit,
        // must still pass control inwards or the content would vanish.
        inner();
    }
}

}  // namespace platform::render::internal
