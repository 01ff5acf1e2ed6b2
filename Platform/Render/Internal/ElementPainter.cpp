/*
 * Lays out and draws a tree of declarative elements with cairo. A parent proposes a size, measure
 * answers with the size the element takes, and draw paints it into a rect placed from that answer.
 * Both start at the outermost modifier and go inwards one level at a time, through measureAt and
 * drawAt, until level 0 reaches the content itself. A modifier that changes the size in
 * measureModifier needs a matching step in drawModifier, or content is drawn at a size it was not
 * measured for. Sizes are kept in measured_, and drawHost records the bounds that intoSafeArea
 * later needs.
 */
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

// A search field drawn under the navigation bar: the field and the space around it.
constexpr double kSearchFieldHeight = 36;
// The top and bottom margins add up to the 16 in kSearchAreaHeight. Change them together, as the
// field's height is what remains of the area: 52 - 16 = 36.
constexpr ui::EdgeInsets kSearchFieldMargins{8, 16, 8, 16};
constexpr double kSearchAreaHeight = kSearchFieldHeight + 16;
constexpr double kIdeal = -1;  // a proposal of none, in cache keys
// How far outside the clip an element may lie and still be drawn (content overflowing a small frame).
constexpr double kCullMargin = 200;

// Explicit insets win over the edges and length. Otherwise the length, or the default, goes to the
// chosen edges and 0 to the rest: a length of 10 on the top edge gives 10, 0, 0, 0.
ui::EdgeInsets paddingInsets(const d::Padding& padding) {
    if (padding.insets) return *padding.insets;
    const double length = padding.length.value_or(d::kDefaultPadding);
    const auto on = [&](ui::Edges edge) { return ui::contains(padding.edges, edge) ? length : 0.0; };
    return {on(ui::Edges::top), on(ui::Edges::leading), on(ui::Edges::bottom), on(ui::Edges::trailing)};
}

// No proposal stays no proposal, since there is nothing to take away from. A length stops at 0: 10
// less 16 is 0, not -6.
std::optional<double> shrink(std::optional<double> length, double by) {
    if (!length) return length;
    return std::max(*length - by, 0.0);
}

// One axis of a frame: a fixed length, or the offered length clamped to min and max (the content's own
// length standing in for a bound that is absent).
double frameLength(std::optional<double> fixed, std::optional<double> minimum, std::optional<double> maximum,
                   std::optional<double> offered, double content) {
    // A fixed length wins over everything. With a minimum of 100, no maximum, content of 50 and
    // 300 offered, the content caps the length at 50 and the minimum lifts it to 100. With an
    // infinite maximum instead and no minimum, the frame takes the 300.
    if (fixed) return *fixed;
    if (!minimum && !maximum) return content;
    const double proposal = offered.value_or(content);
    double length = std::min(maximum.value_or(content), proposal);
    // The minimum is applied last, so it wins if it is larger than the maximum.
    length = std::max(minimum.value_or(content), length);
    // An infinite bound or offer must not leak into the layout as a size, so the content's length
    // is used instead.
    return std::isfinite(length) ? length : content;
}

// The length offered to a frame's content on one axis.
std::optional<double> frameOffer(std::optional<double> fixed, std::optional<double> minimum,
                                 std::optional<double> maximum, std::optional<double> offered) {
    if (fixed) return fixed;
    // With no offer the content is asked for its own size, and the bounds take effect afterwards
    // in frameLength. With an offer they already limit it here: 300 offered to a maximum of 200
    // becomes 200.
    if (!offered) return offered;
    double length = *offered;
    if (minimum) length = std::max(length, *minimum);
    if (maximum) length = std::min(length, *maximum);
    return length;
}

// The ratio is width divided by height. For a box of 200 by 100 and a ratio of 1, fitting gives
// 100 by 100 and filling gives 200 by 200, which overflows the box.
ui::Size aspectSize(double ratio, ui::Size box, bool fill) {
    // A ratio or height of 0 would lead to a division by zero, so the box is returned as it is.
    if (ratio <= 0 || box.height <= 0) return box;
    const bool wider = box.width / box.height > ratio;
    if (wider != fill) return {box.height * ratio, box.height};
    return {box.width, box.width / ratio};
}

}  // namespace

// The result is the share of the free space to leave on the left, in the form placed expects: 0,
// 0.5 or 1.
double alignmentX(d::Alignment alignment) {
    return alignment.h == d::Alignment::H::leading ? 0 : alignment.h == d::Alignment::H::center ? 0.5 : 1;
}

double alignmentY(d::Alignment alignment) {
    return alignment.v == d::Alignment::V::top ? 0 : alignment.v == d::Alignment::V::center ? 0.5 : 1;
}

// Lists the children a container has to place, skipping empty ones and replacing unmodified groups
// by their contents. The argument first skips children at this level only; nested groups are read
// from their start. The pointers refer into the element tree, which callers such as sectionRows
// use to compare addresses.
std::vector<const d::Element*> laidOutChildren(const d::Element& element, size_t first) {
    std::vector<const d::Element*> children;
    for (size_t index = first; index < element.children().size(); ++index) {
        const d::Element& child = element.children()[index];
        if (child.isEmpty()) continue;
        // A group with modifiers remains one child, because its modifiers act on it as a whole. A
        // component that wraps nothing but a group is looked through in the same way as a bare
        // group.
        const bool transparent = child.modifiers().empty() &&
                                 (child.kind() == d::ElementKind::group ||
                                  (child.kind() == d::ElementKind::component && child.children().size() == 1 &&
                                   child.children().front().kind() == d::ElementKind::group));
        if (!transparent) {
            children.push_back(&child);
            continue;
        }
        const d::Element& holder = child.kind() == d::ElementKind::group ? child : child.children().front();
        for (const d::Element* inner : laidOutChildren(holder)) children.push_back(inner);
    }
    return children;
}

// Builds the settings an element's content sees from those of its parent. It covers all of the
// element's modifiers at once, so the levels below share one result and the parent's copy stays
// untouched for siblings.
Inherited ElementPainter::inherit(const Inherited& parent, const d::Element& element) {
    Inherited inherited = parent;
    const auto& modifiers = element.modifiers();
    // Index 0 is the modifier nearest the content, so the reverse walk goes from outside inwards
    // and the inner setting is written last. With font A at index 0 and font B at index 1, B is
    // set first and then replaced by A.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        std::visit(
            [&](const auto& m) {
                using M = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<M, d::TextFont>) {
                    inherited.font = m.font;
                } else if constexpr (std::is_same_v<M, d::ForegroundColor>) {
                    inherited.foreground = m.color;
                    // Records that the colour was chosen explicitly, which the colour value alone
                    // would not reveal.
                    inherited.foregroundSet = true;
                } else if constexpr (std::is_same_v<M, d::Tint>) {
                    inherited.tint = m.color;
                } else if constexpr (std::is_same_v<M, d::LineLimit>) {
                    inherited.lineLimit = m.lines;
                } else if constexpr (std::is_same_v<M, d::LineSpacing>) {
                    inherited.lineSpacing = m.spacing;
                } else if constexpr (std::is_same_v<M, d::MultilineTextAlignment>) {
                    inherited.align = m.alignment == d::TextAlignment::center     ? TextAlign::center
                                      : m.alignment == d::TextAlignment::trailing ? TextAlign::trailing
                                                                                  : TextAlign::leading;
                } else if constexpr (std::is_same_v<M, d::Italic>) {
                    inherited.italic = true;
                } else if constexpr (std::is_same_v<M, d::TextCaseChoice>) {
                    // Both flags are written each time, so that a case set here also cancels the
                    // opposite one inherited from the parent.
                    inherited.uppercase = m.textCase == d::TextCase::uppercase;
                    inherited.lowercase = m.textCase == d::TextCase::lowercase;
                } else if constexpr (std::is_same_v<M, d::ButtonStyleChoice>) {
                    inherited.plainButtons = m.custom || m.builtin == d::BuiltinButtonStyle::plain;
                } else if constexpr (std::is_same_v<M, d::ListStyleChoice>) {
                    inherited.listStyle = m.style;
                }
            },
            static_cast<const d::Modifier::variant&>(*it));
    }
    return inherited;
}

// Italic is folded into the font here. The upper and lower case flags are not carried over, as
// they change the string and not its look.
TextLook ElementPainter::textLook(const Inherited& inherited) {
    TextLook look;
    look.font = inherited.italic ? inherited.font.italic() : inherited.font;
    look.color = inherited.foreground;
    look.lineLimit = inherited.lineLimit;
    look.align = inherited.align;
    look.lineSpacing = inherited.lineSpacing;
    return look;
}

// The two bounds must be stored before the tree is drawn, since intoSafeArea reads them during
// drawing. Presentations come last so that they lie on top of the tree.
void ElementPainter::drawHost(const d::Host& host, ui::Rect bounds, ui::EdgeInsets safeArea) {
    fullBounds_ = bounds;
    safeBounds_ = bounds.insetBy(safeArea);
    drawRoot(host.tree(), Inherited{}, bounds.insetBy(safeArea));
    if (drawsPresentations_) drawPresentations(host, bounds, safeArea);
}

// The root is measured with the whole area on offer and centred in it if it takes less.
void ElementPainter::drawRoot(const d::Element& element, const Inherited& inherited, ui::Rect bounds) {
    const ui::Size size = measure(element, inherited, {bounds.size.width, bounds.size.height});
    draw(element, inherited, placed(size, bounds, 0.5, 0.5));
}

// The entry point for measuring an element as a whole. It expects the parent's settings and adds
// the element's own, while measureAt expects settings already merged. A modifier step should
// therefore go through measureAt with a lower level, not back through here.
ui::Size ElementPainter::measure(const d::Element& element, const Inherited& parent, Proposal proposal) {
    return measureAt(element, element.modifiers().size(), inherit(parent, element), proposal);
}

void ElementPainter::draw(const d::Element& element, const Inherited& parent, ui::Rect rect) {
    // Skipped elements are not reported either, nor are their descendants visited.
    if (farOutsideClip(element, rect)) return;
    if (DrawnReport::active()) {
        if (const auto* identifier = element.modifier<d::AccessibilityIdentifier>()) {
            DrawnReport::report(cairo_, DrawnFrame::Kind::element, identifier->identifier, rect);
        }
    }
    drawAt(element, element.modifiers().size(), inherit(parent, element), rect);
}

// Cairo gives the clip extents in the current user space, so they can be compared with rect
// directly, even under a rotation. With a clip from 0 to 800, a row starting at y 900 is still
// drawn and one starting at 1100 is skipped.
bool ElementPainter::farOutsideClip(const d::Element& element, ui::Rect rect) const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cairo_, &x1, &y1, &x2, &y2);
    const ui::Rect visible{{x1 - kCullMargin, y1 - kCullMargin}, {x2 - x1 + 2 * kCullMargin, y2 - y1 + 2 * kCullMargin}};
    if (visible.intersects(rect)) return false;
    // Modifiers that draw beyond the element's rect keep it.
    for (const d::Modifier& modifier : element.modifiers()) {
        if (std::holds_alternative<d::Offset>(modifier) || std::holds_alternative<d::Shadow>(modifier) ||
            std::holds_alternative<d::Rotation>(modifier) || std::holds_alternative<d::Overlay>(modifier) ||
            std::holds_alternative<d::Background>(modifier)) {
            return false;
        }
    }
    return true;
}

ui::Size ElementPainter::measureAt(const d::Element& element, size_t level, const Inherited& inherited,
                                   Proposal proposal) {
    // An absent length is stored as -1, which keeps it apart from a real proposal of 0. The
    // element is identified by its address, so an entry is good only while the element stays where
    // it is.
    const Key key{&element, level, proposal.width.value_or(kIdeal), proposal.height.value_or(kIdeal)};
    if (const auto found = measured_.find(key); found != measured_.end()) return found->second;
    const ui::Size size = level == 0 ? measureContent(element, inherited, proposal)
                                     : measureModifier(element, level, inherited, proposal);
    // Stored after the measuring is done, because the recursion adds entries for the inner levels
    // to the same map.
    measured_.emplace(key, size);
    return size;
}

// Each modifier adapts the proposal on the way in and the answer on the way out. With padding of
// 16 on each side, a width of 100 is offered as 68, and content that takes 50 comes back as 82.
ui::Size ElementPainter::measureModifier(const d::Element& element, size_t level, const Inherited& inherited,
                                         Proposal proposal) {
    const d::Modifier& modifier = element.modifiers()[level - 1];
    if (const auto* padding = std::get_if<d::Padding>(&modifier)) {
        const ui::EdgeInsets insets = paddingInsets(*padding);
        const ui::Size inner = measureAt(element, level - 1, inherited,
                                         {shrink(proposal.width, insets.left + insets.right),
                                          shrink(proposal.height, insets.top + insets.bottom)});
        return {inner.width + insets.left + insets.right, inner.height + insets.top + insets.bottom};
    }
    if (const auto* frame = std::get_if<d::Frame>(&modifier)) {
        const d::FrameSpec& f = frame->spec;
        const Proposal offer{frameOffer(f.width, f.minWidth, f.maxWidth, proposal.width),
                             frameOffer(f.height, f.minHeight, f.maxHeight, proposal.height)};
        // With both lengths fixed the content cannot change the result, so measuring it is
        // skipped.
        const ui::Size inner = (f.width && f.height) ? ui::Size{} : measureAt(element, level - 1, inherited, offer);
        return {frameLength(f.width, f.minWidth, f.maxWidth, proposal.width, inner.width),
                frameLength(f.height, f.minHeight, f.maxHeight, proposal.height, inner.height)};
    }
    if (std::holds_alternative<d::Refreshable>(modifier)) {
        // Pulled to refresh, the content scrolls: it takes the space offered and starts at its top.
        const ui::Size inner = measureAt(element, level - 1, inherited, proposal);
        return {lengthOr(proposal.width, inner.width), lengthOr(proposal.height, inner.height)};
    }
    if (std::holds_alternative<d::Searchable>(modifier)) {
        // The field's area is taken off the height offered and added back to the answer, so
        // content that fills its offer still fits the original proposal.
        const ui::Size inner = measureAt(element, level - 1, inherited, {proposal.width, shrink(proposal.height, kSearchAreaHeight)});
        return {std::max(inner.width, lengthOr(proposal.width, inner.width)), inner.height + kSearchAreaHeight};
    }
    if (const auto* fixed = std::get_if<d::FixedSize>(&modifier)) {
        return measureAt(element, level - 1, inherited,
                         {fixed->horizontal ? std::nullopt : proposal.width,
                          fixed->vertical ? std::nullopt : proposal.height});
    }
    if (const auto* aspect = std::get_if<d::AspectRatio>(&modifier)) {
        // The ideal size supplies whatever is missing: the ratio if none is given, and the box
        // length on an axis without a proposal. Content with no height falls back to a ratio of 1.
        const ui::Size ideal = measureAt(element, level - 1, inherited, {});
        const double ratio = aspect->ratio.value_or(ideal.height > 0 ? ideal.width / ideal.height : 1);
        const ui::Size box{proposal.width.value_or(ideal.width), proposal.height.value_or(ideal.height)};
        const ui::Size size = aspectSize(ratio, box, aspect->mode == d::ContentMode::fill);
        // The answer is what the content makes of the fitted box, so content that cannot stretch
        // may come out smaller than the box.
        return measureAt(element, level - 1, inherited, {size.width, size.height});
    }
    // Offsets, colours, shadows and the like leave the size alone, so the proposal passes straight
    // through.
    return measureAt(element, level - 1, inherited, proposal);
}

void ElementPainter::drawAt(const d::Element& element, size_t level, const Inherited& inherited, ui::Rect rect) {
    if (level == 0) {
        drawContent(element, inherited, rect);
        return;
    }
    drawModifier(element, level, inherited, rect);
}

// The drawing counterpart of measureModifier: it turns the rect given to this level into the rect
// for the next one. Whatever is not about layout goes on to drawEffect.
void ElementPainter::drawModifier(const d::Element& element, size_t level, const Inherited& inherited,
                                  ui::Rect rect) {
    const d::Modifier& modifier = element.modifiers()[level - 1];
    if (const auto* padding = std::get_if<d::Padding>(&modifier)) {
        drawAt(element, level - 1, inherited, rect.insetBy(paddingInsets(*padding)));
        return;
    }
    if (const auto* frame = std::get_if<d::Frame>(&modifier)) {
        const d::FrameSpec& f = frame->spec;
        const Proposal offer{frameOffer(f.width, f.minWidth, f.maxWidth, rect.size.width),
                             frameOffer(f.height, f.minHeight, f.maxHeight, rect.size.height)};
        // Drawing needs the content's size even when both frame lengths are fixed, because the
        // alignment places the content within the frame.
        const ui::Size inner = measureAt(element, level - 1, inherited, offer);
        drawAt(element, level - 1, inherited, placed(inner, rect, alignmentX(f.alignment), alignmentY(f.alignment)));
        return;
    }
    if (std::holds_alternative<d::FixedSize>(modifier) || std::holds_alternative<d::AspectRatio>(modifier)) {
        const ui::Size inner = measureModifier(element, level, inherited, {rect.size.width, rect.size.height});
        drawAt(element, level - 1, inherited, placed(inner, rect, 0.5, 0.5));
        return;
    }
    if (const auto* offset = std::get_if<d::Offset>(&modifier)) {
        // Just the drawing moves. The measured size ignores the offset, so neighbours stay where
        // they are.
        drawAt(element, level - 1, inherited, {{rect.origin.x + offset->x, rect.origin.y + offset->y}, rect.size});
        return;
    }
    if (const auto* search = std::get_if<d::Searchable>(&modifier)) {
        drawSearchField(*search, inherited, {rect.origin, {rect.size.width, kSearchAreaHeight}});
        drawAt(element, level - 1, inherited,
               {{rect.origin.x, rect.origin.y + kSearchAreaHeight},
                {rect.size.width, std::max(rect.size.height - kSearchAreaHeight, 0.0)}});
        return;
    }
    if (std::holds_alternative<d::Refreshable>(modifier)) {
        const ui::Size inner = measureAt(element, level - 1, inherited, {rect.size.width, rect.size.height});
        drawAt(element, level - 1, inherited, placed(inner, rect, 0.5, 0));
        return;
    }
    if (std::holds_alternative<d::IgnoresSafeArea>(modifier)) {
        drawAt(element, level - 1, inherited, intoSafeArea(rect, std::get<d::IgnoresSafeArea>(modifier).edges));
        return;
    }
    drawEffect(element, level, inherited, rect);
}

// Extends a rect to the full bounds on those chosen edges where it already touches the safe area.
// With a safe top of 47 and full bounds from 0, a rect starting at 47.3 is stretched to 0, while
// one starting at 60 stays. The tolerance absorbs small rounding differences.
ui::Rect ElementPainter::intoSafeArea(ui::Rect rect, ui::Edges edges) const {
    // Nothing is extended until drawHost has set the bounds. It sets both together, so safeBounds_
    // can be read once this check has passed.
    if (!fullBounds_) return rect;
    constexpr double kTouching = 0.5;
    double minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    if (ui::contains(edges, ui::Edges::top) && std::abs(minY - safeBounds_->minY()) < kTouching) minY = fullBounds_->minY();
    if (ui::contains(edges, ui::Edges::bottom) && std::abs(maxY - safeBounds_->maxY()) < kTouching) maxY = fullBounds_->maxY();
    if (ui::contains(edges, ui::Edges::leading) && std::abs(minX - safeBounds_->minX()) < kTouching) minX = fullBounds_->minX();
    if (ui::contains(edges, ui::Edges::trailing) && std::abs(maxX - safeBounds_->maxX()) < kTouching) maxX = fullBounds_->maxX();
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

void ElementPainter::drawSearchField(const d::Searchable& search, const Inherited& inherited, ui::Rect area) {
    fillRect(cairo_, area, barColor());
    const ui::Rect field = area.insetBy(kSearchFieldMargins);
    fillRect(cairo_, field, ui::Color::rgb255(118, 118, 128, 0.12), 10);
    const ui::Color grey = ui::Color::system(ui::SystemColor::secondaryLabel);
    // The magnifying glass: a ring and its handle.
    cairo_save(cairo_);
    setColor(cairo_, grey);
    cairo_set_line_width(cairo_, 1.8);
    const double cx = field.minX() + 16, cy = field.midY() - 1.5;
    // Starts a fresh path, as cairo_arc would otherwise join the ring to any leftover current
    // point with a line.
    cairo_new_path(cairo_);
    cairo_arc(cairo_, cx, cy, 5.5, 0, 2 * M_PI);
    cairo_stroke(cairo_);
    cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cairo_, cx + 4, cy + 4);
    cairo_line_to(cairo_, cx + 8, cy + 8);
    cairo_stroke(cairo_);
    cairo_restore(cairo_);
    const std::string value = search.text.get();
    TextLook look = textLook(inherited);
    look.font = ui::Font::system(17);
    look.lineLimit = 1;
    look.color = value.empty() ? grey : ui::Color::system(ui::SystemColor::label);
    // An empty value shows the prompt, or "Search" if that is empty too, in grey so that it does
    // not look like typed text.
    const ui::AttributedString text(value.empty() ? (search.prompt.empty() ? std::string("Search") : search.prompt) : value);
    // The text starts 30 in, clear of the magnifying glass, and ends 8 before the field's right
    // edge, hence 38: a field 343 wide leaves 305 for it.
    const ui::Rect box{{field.minX() + 30, field.minY()}, {std::max(field.size.width - 38, 0.0), field.size.height}};
    const ui::Size size = TextEngine::shared().measure(text, look, box.size.width, box.size.height);
    const ui::Rect placedText = placed(size, box, 0, 0.5);
    DrawnReport::report(cairo_, DrawnFrame::Kind::text, text.string(), placedText);
    TextEngine::shared().draw(cairo_, text, look, placedText);
}

}  // namespace platform::render::internal
