// Stacks, z-stacks and scroll views of ElementPainter.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

// Lays out stacks, overlays and scroll views in two passes that must agree: a measure method
// reports the size for a proposal, and the matching draw method works the child sizes out again
// from the rect it is given. lineOf turns a stack or group into a Line, which measureLine and
// drawLine both pass through lineProposal and stackSizes. Children are placed in tree order and
// only painted by z index. Each container also sets or clears stackAxis in a copy of the inherited
// settings, so that children know which stack, if any, directly surrounds them.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr double kSameLength = 1e-6;

double along(ui::Size size, ui::Axis axis) { return axis == ui::Axis::vertical ? size.height : size.width; }
double across(ui::Size size, ui::Axis axis) { return axis == ui::Axis::vertical ? size.width : size.height; }

Proposal alongProposal(ui::Axis axis, std::optional<double> length, std::optional<double> cross) {
    return axis == ui::Axis::vertical ? Proposal{cross, length} : Proposal{length, cross};
}

// Elements without the modifier count as 0, so a negative value paints behind unmodified siblings.
double zIndexOf(const d::Element& element) {
    const auto* z = element.modifier<d::ZIndex>();
    return z ? z->value : 0;
}

// Drawing order: lower z first, tree order among equals.
std::vector<const d::Element*> drawingOrder(std::vector<const d::Element*> children) {
    // The sort works on a by-value copy, which leaves the caller's layout order alone; it has to
    // be stable to keep tree order among equal z values.
    std::stable_sort(children.begin(), children.end(),
                     [](const d::Element* a, const d::Element* b) { return zIndexOf(*a) < zIndexOf(*b); });
    return children;
}

// A spacer that takes what its stack has left (one without a frame of its own).
bool isFlexibleSpacer(const d::Element& element) {
    // A spacer with a frame is left out here, so stackSizes treats it like an ordinary child.
    return element.kind() == d::ElementKind::spacer && !element.modifier<d::Frame>();
}

}  // namespace

std::vector<ui::Size> ElementPainter::stackSizes(const std::vector<const d::Element*>& children, ui::Axis axis,
                                                 double spacing, const Inherited& inherited, Proposal proposal) {
    const std::optional<double> offered = axis == ui::Axis::vertical ? proposal.height : proposal.width;
    const std::optional<double> cross = axis == ui::Axis::vertical ? proposal.width : proposal.height;
    std::vector<ui::Size> sizes(children.size());
    // The test for no children keeps the unsigned size() - 1 from wrapping round.
    const double gaps = spacing * double(children.size() > 0 ? children.size() - 1 : 0);
    double idealLength = gaps;
    for (size_t index = 0; index < children.size(); ++index) {
        sizes[index] = measure(*children[index], inherited, alongProposal(axis, std::nullopt, cross));
        idealLength += along(sizes[index], axis);
    }
    // Offered its own ideal length (a stack drawn at the size it asked for), each child takes its ideal size.
    if (!offered || std::abs(*offered - idealLength) < kSameLength) return sizes;
    // Spacers give way: the other children share what is left after the spacers' minimum lengths, the
    // least flexible choosing first, each offered an equal share of what is left; the spacers then share
    // what the others left, equally.
    std::vector<size_t> spacers, others;
    // Offered 300 with spacing 10, take a fixed child of 40, a shape that fills and a spacer of
    // least length 8: 280 remain after the gaps and 272 after the spacer. The fixed child is
    // offered 136 and takes 40, the shape is offered and takes 232, and the spacer stays at 8.
    double remaining = *offered - gaps;
    for (size_t index = 0; index < children.size(); ++index) {
        if (isFlexibleSpacer(*children[index])) {
            spacers.push_back(index);
            sizes[index] = measure(*children[index], inherited, alongProposal(axis, 0.0, cross));
            remaining -= along(sizes[index], axis);
        } else {
            others.push_back(index);
        }
    }
    std::vector<double> flexibility(children.size());
    for (size_t index : others) {
        // Flexibility is the difference between the lengths taken when offered nothing and when
        // offered no limit. A fixed child scores 0 and one that fills scores infinity; a scroll
        // view along its scrolling axis scores its content's length, since measureScroll does not
        // take an infinite offer.
        const double least = along(measure(*children[index], inherited, alongProposal(axis, 0.0, cross)), axis);
        const double most = along(measure(*children[index], inherited, alongProposal(axis, kUnbounded, cross)), axis);
        flexibility[index] = most - least;
    }
    std::stable_sort(others.begin(), others.end(), [&](size_t a, size_t b) { return flexibility[a] < flexibility[b]; });
    size_t left = others.size();
    for (size_t index : others) {
        // What a child leaves unused raises the share of those after it, and what it takes beyond
        // its share lowers it. Once the space is overdrawn, the rest are offered 0 and not a
        // negative length.
        const double share = std::max(remaining / double(left), 0.0);
        sizes[index] = measure(*children[index], inherited, alongProposal(axis, share, cross));
        remaining -= along(sizes[index], axis);
        --left;
    }
    // The spacers' least lengths were already subtracted, so the share comes on top of them: with
    // 60 remaining, two spacers of 8 become 38 each. If the others used up everything, the share
    // is 0.
    const double share = spacers.empty() ? 0 : std::max(remaining, 0.0) / double(spacers.size());
    for (size_t index : spacers) {
        const double length = along(sizes[index], axis) + share;
        sizes[index] = measure(*children[index], inherited, alongProposal(axis, length, cross));
    }
    return sizes;
}

ElementPainter::Line ElementPainter::lineOf(const d::Element& element) {
    if (element.kind() == d::ElementKind::group || element.kind() == d::ElementKind::component) {
        // A group is stacked vertically with default spacing and centred across, as it has no
        // StackSpec to read these from.
        Line line{{}, ui::Axis::vertical, d::kDefaultStackSpacing, 0.5, {}};
        for (const d::Element* child : laidOutChildren(element)) {
            const bool backdrop = (child->kind() == d::ElementKind::shape || child->kind() == d::ElementKind::gradient) &&
                                  child->modifier<d::IgnoresSafeArea>();
            (backdrop ? line.backdrops : line.children).push_back(child);
        }
        return line;
    }
    const ui::Axis axis = element.kind() == d::ElementKind::vstack ? ui::Axis::vertical : ui::Axis::horizontal;
    const d::StackSpec& spec = element.spec<d::StackSpec>();
    return {laidOutChildren(element), axis, spec.spacing.value_or(d::kDefaultStackSpacing),
            axis == ui::Axis::vertical ? alignmentX(spec.alignment) : alignmentY(spec.alignment), {}, spec.lazy};
}

Proposal ElementPainter::lineProposal(const Line& line, Proposal proposal) {
    if (!line.lazy) return proposal;
    // With no length offered, stackSizes returns the ideal sizes at once. The cross axis keeps its
    // proposal, so children still learn the available width or height.
    if (line.axis == ui::Axis::vertical) proposal.height = std::nullopt;
    else proposal.width = std::nullopt;
    return proposal;
}

ui::Size ElementPainter::measureLine(const Line& line, const Inherited& inherited, Proposal proposal) {
    ui::Size behind;
    for (const d::Element* backdrop : line.backdrops) {
        const ui::Size size = measure(*backdrop, inherited, proposal);
        behind = {std::max(behind.width, size.width), std::max(behind.height, size.height)};
    }
    // Leaving here with only backdrops also protects the size() - 1 below from wrapping round.
    if (line.children.empty()) return behind;
    Inherited inner = inherited;
    inner.stackAxis = line.axis;
    const auto sizes = stackSizes(line.children, line.axis, line.spacing, inner, lineProposal(line, proposal));
    // Lengths add up and thickness is the largest: children of 100 x 40 and 60 x 20 in a vertical
    // line with spacing 8 give 100 x 68.
    double length = line.spacing * double(line.children.size() - 1), thickness = 0;
    for (const ui::Size& size : sizes) {
        length += along(size, line.axis);
        thickness = std::max(thickness, across(size, line.axis));
    }
    const ui::Size size = line.axis == ui::Axis::vertical ? ui::Size{thickness, length} : ui::Size{length, thickness};
    return {std::max(size.width, behind.width), std::max(size.height, behind.height)};
}

void ElementPainter::drawLine(const Line& line, const Inherited& inherited, ui::Rect rect) {
    for (const d::Element* backdrop : line.backdrops) draw(*backdrop, inherited, rect);
    const ui::Axis axis = line.axis;
    const auto& children = line.children;
    Inherited inner = inherited;
    inner.stackAxis = axis;
    const auto sizes =
        stackSizes(children, axis, line.spacing, inner, lineProposal(line, {rect.size.width, rect.size.height}));
    std::vector<ui::Rect> rects(children.size());
    // Children are packed from the top or leading edge; length they leave over stays empty at the
    // end.
    double position = axis == ui::Axis::vertical ? rect.origin.y : rect.origin.x;
    for (size_t index = 0; index < children.size(); ++index) {
        const ui::Size size = sizes[index];
        if (axis == ui::Axis::vertical) {
            // The unit splits the free width: a child of 80 in a rect of 200 at 0.5 starts 60 in.
            // One of 220 starts at -10 and sticks out equally on both sides.
            rects[index] = {{rect.origin.x + (rect.size.width - size.width) * line.unit, position}, size};
        } else {
            rects[index] = {{position, rect.origin.y + (rect.size.height - size.height) * line.unit}, size};
        }
        position += along(size, axis) + line.spacing;
    }
    for (const d::Element* child : drawingOrder(children)) {
        // Looks up the child's place in tree order, because the rects were filled in that order
        // and the loop follows z order.
        const size_t index = size_t(std::find(children.begin(), children.end(), child) - children.begin());
        draw(*child, inner, rects[index]);
    }
}

ui::Size ElementPainter::measureOverlay(const d::Element& zstack, const Inherited& inherited, Proposal proposal) {
    Inherited inner = inherited;
    // Layers are not lined up along an axis, so spacers and dividers inside must not follow a
    // stack further out.
    inner.stackAxis.reset();
    ui::Size size;
    for (const d::Element* child : laidOutChildren(zstack)) {
        const ui::Size each = measure(*child, inner, proposal);
        size = {std::max(size.width, each.width), std::max(size.height, each.height)};
    }
    return size;
}

void ElementPainter::drawOverlay(const std::vector<const d::Element*>& layers, const Inherited& inherited,
                                 ui::Rect rect, double unitX, double unitY) {
    Inherited inner = inherited;
    inner.stackAxis.reset();
    for (const d::Element* child : drawingOrder(layers)) {
        // Each layer is offered the whole rect and placed by itself, so its position does not
        // depend on the sizes of its siblings.
        const ui::Size size = measure(*child, inner, {rect.size.width, rect.size.height});
        draw(*child, inner, placed(size, rect, unitX, unitY));
    }
}

ui::Size ElementPainter::measureScroll(const d::Element& scroll, const Inherited& inherited, Proposal proposal) {
    if (scroll.children().empty()) return {proposal.width.value_or(0), proposal.height.value_or(0)};
    Inherited inner = inherited;
    inner.stackAxis.reset();
    const ui::Axis axes = scroll.spec<d::ScrollSpec>().axes;
    // The axes are bit flags and both may be set, in which case the content is measured at its
    // ideal size both ways.
    const bool vertical = uint8_t(axes) & uint8_t(ui::Axis::vertical);
    const bool horizontal = uint8_t(axes) & uint8_t(ui::Axis::horizontal);
    const ui::Size content = measure(scroll.children().front(), inner,
                                     {horizontal ? std::nullopt : proposal.width,
                                      vertical ? std::nullopt : proposal.height});
    // A finite offer is taken whole, even when the content is shorter. With no offer or an
    // infinite one the content's length is used: 300 wide and unlimited height around content 900
    // tall gives 300 x 900.
    const auto take = [](std::optional<double> offered, double length) {
        return offered && std::isfinite(*offered) ? *offered : length;
    };
    return {take(proposal.width, content.width), take(proposal.height, content.height)};
}

void ElementPainter::drawScroll(const d::Element& scroll, const Inherited& inherited, ui::Rect rect) {
    if (scroll.children().empty()) return;
    Inherited inner = inherited;
    inner.stackAxis.reset();
    const ui::Axis axes = scroll.spec<d::ScrollSpec>().axes;
    const bool vertical = uint8_t(axes) & uint8_t(ui::Axis::vertical);
    const bool horizontal = uint8_t(axes) & uint8_t(ui::Axis::horizontal);
    const d::Element& content = scroll.children().front();
    // Has to leave the same axes open as measureScroll does, so that the content gets its full
    // length here and not the length of the visible rect.
    const ui::Size size = measure(content, inner,
                                  {horizontal ? std::nullopt : std::optional(rect.size.width),
                                   vertical ? std::nullopt : std::optional(rect.size.height)});
    // Content starts at the top (and leading edge) along the scrolling axes, centred across them.
    const double x = horizontal ? rect.origin.x : rect.origin.x + (rect.size.width - size.width) / 2;
    const double y = vertical ? rect.origin.y : rect.origin.y + (rect.size.height - size.height) / 2;
    // The clip cuts off content longer than the rect; the restore lifts it again so that later
    // siblings are not cut.
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cairo_);
    draw(content, inner, {{x, y}, size});
    cairo_restore(cairo_);
}

}  // namespace platform::render::internal
