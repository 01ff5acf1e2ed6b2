// The element kinds of ElementPainter: texts, images, spacers, dividers, shapes, gradients and the
// passthrough kinds; containers are in ElementStacks.cpp and ElementLists.cpp, controls in
// ElementControls.cpp.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/Render/Internal/ShapePath.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

// A spacer without its own minLength falls back to this minimum. kShapeIdealSide stands in on an
// axis with no offered length, and kDesignIconSide for an icon whose size is zero or less.
constexpr double kDefaultSpacerLength = 8;
constexpr double kShapeIdealSide = 10;
constexpr double kDesignIconSide = 24;

// Attributed text passes through untouched only while no case change is inherited. With one, the
// result is rebuilt from the plain spec.text and carries no attributes; uppercase wins if both
// flags are set. measureText and drawText both go through here, so the text that is measured is
// the text that is drawn.
ui::AttributedString shownText(const d::TextSpec& spec, const Inherited& inherited) {
    if (spec.attributed && !inherited.uppercase && !inherited.lowercase) return *spec.attributed;
    std::string text = spec.text;
    if (inherited.uppercase || inherited.lowercase) {
        for (char& c : text) {
            // The cast to unsigned char is required: a plain char may be negative, and
            // std::toupper and std::tolower are undefined for negative values other than EOF.
            c = static_cast<char>(inherited.uppercase ? std::toupper(static_cast<unsigned char>(c))
                                                      : std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return ui::AttributedString(std::move(text));
}


// The image an image element shows now: its own, or a remote one once loaded.
std::optional<ui::Image> shownImage(const d::ImageSpec& spec) {
    // A local image is returned at once. A remote one that is not loaded yields an empty result,
    // and measureImage and drawImage take that as leave to dereference spec.remote, so keep the
    // two tied together.
    if (!spec.remote) return spec.image;
    if (spec.remote->phase == d::RemoteImageSpec::Phase::loaded) return spec.image;
    return std::nullopt;
}

// A remote image that shows the platform's spinner while it loads.
bool showsSpinner(const d::RemoteImageSpec& remote) {
    return remote.phase == d::RemoteImageSpec::Phase::loading && remote.showsActivityIndicator;
}

// The natural size of an image without a bitmap: a symbol at the text size, an icon at its size.
ui::Size descriptorSize(const ui::Image& image, const Inherited& inherited) {
    // The symbol's own point size wins over the inherited font's. With no configured size and a
    // 17-point font the symbol measures 17 by 17.
    if (image.kind() == ui::ImageKind::systemSymbol) {
        const double side = image.symbolConfiguration().pointSize.value_or(inherited.font.pointSize());
        return {side, side};
    }
    if (const auto* icon = image.designSystemIcon()) {
        const double side = icon->size > 0 ? icon->size : kDesignIconSide;
        return {side, side};
    }
    // Other kinds without a bitmap have no natural size, so a non-resizable one measures zero by
    // zero.
    return {};
}

// The text ends up in the message that drawPlaceholder logs once, so including the name gives each
// missing symbol or asset a message of its own.
std::string describeImage(const ui::Image& image) {
    switch (image.kind()) {
        case ui::ImageKind::systemSymbol: return "the symbol \"" + image.name() + "\"";
        case ui::ImageKind::asset: return "the image \"" + image.name() + "\"";
        case ui::ImageKind::remote: return "the remote image \"" + image.name() + "\"";
        case ui::ImageKind::designSystem:
            return "the design-system icon " + std::to_string(image.designSystemIcon()->number);
        default: return "an image";
    }
}

}  // namespace

// Answers how large an element wants to be for a proposal, where an unset axis means nothing was
// offered. drawContent switches over the same kinds, so a kind added here needs its counterpart
// there; kinds not listed fall through to measureControl.
ui::Size ElementPainter::measureContent(const d::Element& element, const Inherited& inherited, Proposal proposal) {
    switch (element.kind()) {
        case d::ElementKind::empty: return {};
        case d::ElementKind::component:
        case d::ElementKind::group:
            // A single child is measured as if the wrapper were not there, with the same inherited
            // values and proposal. With no children or several, the wrapper is laid out as a line,
            // and drawContent makes the same choice.
            if (element.children().size() == 1) return measure(element.children().front(), inherited, proposal);
            return measureLine(lineOf(element), inherited, proposal);
        case d::ElementKind::vstack:
        case d::ElementKind::hstack: return measureLine(lineOf(element), inherited, proposal);
        case d::ElementKind::zstack: return measureOverlay(element, inherited, proposal);
        case d::ElementKind::scrollView: return measureScroll(element, inherited, proposal);
        case d::ElementKind::text: return measureText(element, inherited, proposal);
        case d::ElementKind::image: return measureImage(element, inherited, proposal);
        case d::ElementKind::spacer: {
            const double minimum = element.spec<d::SpacerSpec>().minLength.value_or(kDefaultSpacerLength);
            // A spacer takes all it is offered but never less than its minimum. With the default
            // of 8, an offer of 30 gives 30, while an offer of 3 or none gives 8. Inside a stack
            // only the stack's axis counts, so the spacer adds nothing across it.
            const auto along = [&](std::optional<double> offered) { return std::max(offered.value_or(0), minimum); };
            if (inherited.stackAxis == ui::Axis::horizontal) return {along(proposal.width), 0};
            if (inherited.stackAxis == ui::Axis::vertical) return {0, along(proposal.height)};
            return {along(proposal.width), along(proposal.height)};
        }
        case d::ElementKind::divider: {
            // Dividing by the scale keeps the line one pixel thick: at scale 2 it is 0.5 points.
            // The line runs across the stack, so it is upright in a horizontal stack and level
            // otherwise, and it has no length when none is offered.
            const double hairline = 1 / scale_;
            if (inherited.stackAxis == ui::Axis::horizontal) return {hairline, lengthOr(proposal.height, 0)};
            return {lengthOr(proposal.width, 0), hairline};
        }
        case d::ElementKind::shape:
        case d::ElementKind::gradient:
        case d::ElementKind::representable:
        case d::ElementKind::geometryReader:
            // Each axis is settled on its own: an offer of 200 wide with no height gives 200 by
            // 10.
            return {lengthOr(proposal.width, kShapeIdealSide), lengthOr(proposal.height, kShapeIdealSide)};
        case d::ElementKind::list:
        case d::ElementKind::form: {
            const double width = lengthOr(proposal.width, 390);
            // The width is settled first because listHeight needs it. Both arguments of lengthOr
            // are evaluated, so the list's height is worked out even when a finite height is
            // offered.
            return {width, lengthOr(proposal.height, listHeight(element, inherited, width, false, {}))};
        }
        case d::ElementKind::navigationStack: return {lengthOr(proposal.width, 390), lengthOr(proposal.height, 844)};
        default: return measureControl(element, inherited, proposal);
    }
}

// Paints into a rect the layout has already chosen. Empty elements and spacers take part in
// measuring only, and kinds not listed go to drawControl.
void ElementPainter::drawContent(const d::Element& element, const Inherited& inherited, ui::Rect rect) {
    switch (element.kind()) {
        case d::ElementKind::component:
        case d::ElementKind::group:
            if (element.children().size() == 1) {
                draw(element.children().front(), inherited, rect);
            } else {
                drawLine(lineOf(element), inherited, rect);
            }
            return;
        case d::ElementKind::vstack:
        case d::ElementKind::hstack: drawLine(lineOf(element), inherited, rect); return;
        case d::ElementKind::zstack: {
            const auto& alignment = element.spec<d::StackSpec>().alignment;
            drawOverlay(laidOutChildren(element), inherited, rect, alignmentX(alignment), alignmentY(alignment));
            return;
        }
        case d::ElementKind::scrollView: drawScroll(element, inherited, rect); return;
        case d::ElementKind::text: drawText(element, inherited, rect); return;
        case d::ElementKind::image: drawImage(element, inherited, rect); return;
        case d::ElementKind::divider:
            // The separator fill would cover the whole rect, so a divider with a BackgroundColor
            // modifier skips it.
            if (!element.modifier<d::BackgroundColor>()) fillRect(cairo_, rect, separatorColor());
            return;
        case d::ElementKind::shape: drawShape(element, inherited, rect); return;
        case d::ElementKind::gradient: {
            const auto& gradient = element.spec<d::GradientSpec>();
            fillGradient(cairo_, rect, gradient.colors, gradient.start, gradient.end);
            return;
        }
        case d::ElementKind::geometryReader:
            // Every child is offered the full rect, keeps the size it answers with and starts at
            // the top left corner. Children therefore overlap, later ones on top.
            for (const d::Element* child : laidOutChildren(element)) {
                const ui::Size size = measure(*child, inherited, {rect.size.width, rect.size.height});
                draw(*child, inherited, {rect.origin, size});
            }
            return;
        case d::ElementKind::list:
        case d::ElementKind::form: drawList(element, inherited, rect); return;
        case d::ElementKind::navigationStack: drawNavigationStack(element, inherited, rect); return;
        case d::ElementKind::representable:  // its view is drawn with the views, where the layout puts it
            representables_.push_back({element.spec<d::RepresentableSpec>().representable.get(), rect});
            return;
        case d::ElementKind::empty:
        case d::ElementKind::spacer: return;
        default: drawControl(element, inherited, rect); return;
    }
}

ui::Size ElementPainter::measureText(const d::Element& element, const Inherited& inherited, Proposal proposal) {
    const auto& spec = element.spec<d::TextSpec>();
    auto& engine = TextEngine::shared();
    // With nothing offered the text is laid out unwrapped by the engine. The path below asks
    // measureAt for that same empty proposal.
    if (!proposal.width && !proposal.height) return engine.measure(shownText(spec, inherited), textLook(inherited), {}, {});
    // The unwrapped size answers every proposal it fits in, so most texts are laid out once a render.
    const ui::Size natural = measureAt(element, 0, inherited, {});
    // An unset axis counts as fitting. For a natural size of 120 by 20, an offer 200 wide returns
    // 120 by 20 unchanged, while an offer 80 wide goes on to the engine to be laid out again.
    const bool fitsAcross = !proposal.width || *proposal.width >= natural.width;
    const bool fitsDown = !proposal.height || *proposal.height >= natural.height;
    if (fitsAcross && fitsDown) return natural;
    // This must come before the last engine call, so that a zero or negative width is never used
    // as a wrapping width.
    if (proposal.width && *proposal.width <= 0) return {0, natural.height};  // only asked to rank flexibility
    return engine.measure(shownText(spec, inherited), textLook(inherited), proposal.width, proposal.height);
}

void ElementPainter::drawText(const d::Element& element, const Inherited& inherited, ui::Rect rect) {
    const ui::AttributedString text = shownText(element.spec<d::TextSpec>(), inherited);
    // The reported name is the text as shown, after any case change. The rect is read in the
    // context's current user space, so report under the same transform the text is drawn with.
    DrawnReport::report(cairo_, DrawnFrame::Kind::text, text.string(), rect);
    TextEngine::shared().draw(cairo_, text, textLook(inherited), rect);
}

// An image that is not loaded takes its placeholder's size, or the offered size when it has none.
// Otherwise the natural size applies, and the proposal matters only if the image is resizable.
ui::Size ElementPainter::measureImage(const d::Element& element, const Inherited& inherited, Proposal proposal) {
    const auto& spec = element.spec<d::ImageSpec>();
    const auto image = shownImage(spec);
    if (!image) {
        const auto& placeholder = spec.remote->placeholder;
        const ui::Size shown = placeholder ? measure(*placeholder, inherited, proposal)
                                           : ui::Size{lengthOr(proposal.width, 0), lengthOr(proposal.height, 0)};
        if (!showsSpinner(*spec.remote)) return shown;
        // Room for the spinner, within what is offered.
        const auto side = [](std::optional<double> offered) { return std::min(kSpinnerSide, lengthOr(offered, kSpinnerSide)); };
        // The spinner can only enlarge the result, and by no more than the offer allows. With no
        // placeholder and no offer the result is 20 by 20; a width offer of 12 gives a width of
        // 12.
        return {std::max(shown.width, side(proposal.width)), std::max(shown.height, side(proposal.height))};
    }
    const ui::Size natural = image->hasBitmap() ? image->size() : descriptorSize(*image, inherited);
    if (!image->isResizable() && !element.modifier<d::Resizable>()) return natural;
    // The axes are independent and the aspect ratio is not kept: a 100 by 50 image offered only a
    // width of 200 measures 200 by 50.
    return {lengthOr(proposal.width, natural.width), lengthOr(proposal.height, natural.height)};
}

void ElementPainter::drawImage(const d::Element& element, const Inherited& inherited, ui::Rect rect) {
    const auto& spec = element.spec<d::ImageSpec>();
    const auto image = shownImage(spec);
    if (!image) {
        // The placeholder goes first so that the spinner lies on top of it.
        if (spec.remote->placeholder) draw(*spec.remote->placeholder, inherited, rect);
        if (showsSpinner(*spec.remote)) drawActivityIndicator(cairo_, rect, ui::Color::system(ui::SystemColor::gray));
        return;
    }
    const bool symbol = image->kind() == ui::ImageKind::systemSymbol;
    const auto* mode = element.modifier<d::ImageRenderingMode>();
    // Symbols always count as templates, so they receive the foreground colour as the fallback for
    // a missing tint of their own. Other images need the rendering mode modifier to get it.
    const bool templated = symbol || (mode && mode->mode == ui::RenderingMode::alwaysTemplate);
    // The modifier makes the image a template: it is drawn in the foreground colour through its alpha.
    const auto shown = templated && !symbol ? image->withRenderingMode(ui::RenderingMode::alwaysTemplate) : *image;
    // The internal:: qualifier is needed, because the plain name would find this member function
    // instead. Passing no tint leaves an image that is not templated to its own settings, and a
    // false result means nothing could be drawn, so the placeholder takes its place.
    if (!internal::drawImage(cairo_, shown, rect, templated ? std::optional(inherited.foreground) : std::nullopt)) {
        drawPlaceholder(cairo_, rect, describeImage(*image));
    }
}

void ElementPainter::drawShape(const d::Element& shape, const Inherited& inherited, ui::Rect rect) {
    const auto* fill = shape.modifier<d::Fill>();
    const auto* stroke = shape.modifier<d::Stroke>();
    // A shape with neither modifier is filled in the foreground colour, and one with only a stroke
    // stays hollow. With both, the fill is painted first and the stroke lies over its edge.
    if (fill || !stroke) {
        addShapePath(cairo_, shape, rect);
        setColor(cairo_, fill ? fill->color : inherited.foreground);
        // Filling also clears the current path, which is why the stroke below has to add the shape
        // again.
        cairo_fill(cairo_);
    }
    if (stroke) {
        const auto& style = stroke->style;
        // Line width, cap and dash persist in the context, so the save and restore pair keeps them
        // from leaking into whatever is drawn next.
        cairo_save(cairo_);
        addShapePath(cairo_, shape, rect);
        setColor(cairo_, style.color);
        // Cairo centres a stroke on its path, so a width of 4 reaches 2 points to either side of
        // the outline.
        cairo_set_line_width(cairo_, style.lineWidth);
        cairo_set_line_cap(cairo_, style.cap == d::LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                   : style.cap == d::LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                     : CAIRO_LINE_CAP_BUTT);
        if (!style.dash.empty()) cairo_set_dash(cairo_, style.dash.data(), static_cast<int>(style.dash.size()), 0);
        cairo_stroke(cairo_);
        cairo_restore(cairo_);
    }
}

}  // namespace platform::render::internal
