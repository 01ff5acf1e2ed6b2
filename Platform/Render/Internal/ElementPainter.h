// Lays out and draws a declarative tree: each element is measured for a proposed size (none on an axis:
// its ideal size) and drawn in the rect its parent gives it. Modifiers wrap the content inside-out in
// declaration order; the inherited text and colour settings flow down as an Inherited value.
//
// Layout follows the platform's rules in small: stacks hand the space left to their least flexible
// children first; frames fix, clamp or take what is offered (maxWidth infinity takes it all); padding
// insets; spacers take what is left along their stack; scroll views give their content its ideal
// length and clip it; lists lay out rows and sections at full width. Measured sizes are kept for the
// render, so each element is measured once per proposal.
//
// Thread safety: main thread only; one painter per render.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Render/Internal/TextEngine.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

#include <cstddef>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::declarative {
class Host;
}

namespace platform::render::internal {

// A size offered to an element; none on an axis asks for the ideal size.
struct Proposal {
    std::optional<double> width, height;
};

// What an element inherits from its ancestors.
struct Inherited {
    ui::Font font = ui::Font::style(ui::TextStyle::body);
    ui::Color foreground = ui::Color::system(ui::SystemColor::label);
    bool foregroundSet = false;
    ui::Color tint = ui::Color::system(ui::SystemColor::accent);
    std::optional<int> lineLimit;
    TextAlign align = TextAlign::leading;
    double lineSpacing = 0;
    bool italic = false;
    bool uppercase = false, lowercase = false;
    bool plainButtons = false;
    std::optional<declarative::ListStyle> listStyle;
    // The axis of the enclosing stack (spacers and dividers follow it); none outside stacks.
    std::optional<ui::Axis> stackAxis;
};

class ElementPainter {
public:
    ElementPainter(cairo_t* cairo, double scale) : cairo_(cairo), scale_(scale) {}
    ElementPainter(const ElementPainter&) = delete;
    ElementPainter& operator=(const ElementPainter&) = delete;

    // The host's tree in `bounds` (the content kept inside `safeArea`), then its open presentations.
    void drawHost(const declarative::Host& host, ui::Rect bounds, ui::EdgeInsets safeArea);
    // `element` laid out for `bounds` and drawn centred in it.
    void drawRoot(const declarative::Element& element, const Inherited& inherited, ui::Rect bounds);

    ui::Size measure(const declarative::Element& element, const Inherited& parent, Proposal proposal);
    void draw(const declarative::Element& element, const Inherited& parent, ui::Rect rect);

private:
    using Key = std::tuple<const declarative::Element*, size_t, double, double>;

    static Inherited inherit(const Inherited& parent, const declarative::Element& element);
    // Whether the element lies far outside what is visible and draws nothing beyond its rect: it is skipped.
    bool farOutsideClip(const declarative::Element& element, ui::Rect rect) const;
    static TextLook textLook(const Inherited& inherited);

    // The element with its first `level` modifiers applied.
    ui::Size measureAt(const declarative::Element& element, size_t level, const Inherited& inherited, Proposal proposal);
    void drawAt(const declarative::Element& element, size_t level, const Inherited& inherited, ui::Rect rect);
    ui::Size measureModifier(const declarative::Element& element, size_t level, const Inherited& inherited,
                             Proposal proposal);
    void drawModifier(const declarative::Element& element, size_t level, const Inherited& inherited, ui::Rect rect);
    void drawEffect(const declarative::Element& element, size_t level, const Inherited& inherited, ui::Rect rect);

    // Kinds (ElementContent.cpp).
    ui::Size measureContent(const declarative::Element& element, const Inherited& inherited, Proposal proposal);
    void drawContent(const declarative::Element& element, const Inherited& inherited, ui::Rect rect);
    ui::Size measureText(const declarative::Element& element, const Inherited& inherited, Proposal proposal);
    void drawText(const declarative::Element& element, const Inherited& inherited, ui::Rect rect);
    ui::Size measureImage(const declarative::Element& element, const Inherited& inherited, Proposal proposal);
    void drawImage(const declarative::Element& element, const Inherited& inherited, ui::Rect rect);
    void drawShape(const declarative::Element& shape, const Inherited& inherited, ui::Rect rect);
    ui::Size measureControl(const declarative::Element& element, const Inherited& inherited, Proposal proposal);
    void drawControl(const declarative::Element& element, const Inherited& inherited, ui::Rect rect);
    Inherited buttonLabel(const declarative::Element& button, const Inherited& inherited) const;

    // Stacks (ElementStacks.cpp).
    std::vector<ui::Size> stackSizes(const std::vector<const declarative::Element*>& children, ui::Axis axis,
                                     double spacing, const Inherited& inherited, Proposal proposal);
    // Children one after the other along an axis: a stack's, or a group's shown on their own (as the
    // platform's implicit vertical stack); `unit` places each across the line (alignmentX or alignmentY).
    struct Line {
        std::vector<const declarative::Element*> children;
        ui::Axis axis;
        double spacing, unit;
    };
    static Line lineOf(const declarative::Element& element);
    ui::Size measureLine(const Line& line, const Inherited& inherited, Proposal proposal);
    void drawLine(const Line& line, const Inherited& inherited, ui::Rect rect);
    ui::Size measureOverlay(const declarative::Element& zstack, const Inherited& inherited, Proposal proposal);
    void drawOverlay(const std::vector<const declarative::Element*>& layers, const Inherited& inherited, ui::Rect rect,
                     double unitX, double unitY);
    ui::Size measureScroll(const declarative::Element& scroll, const Inherited& inherited, Proposal proposal);
    void drawScroll(const declarative::Element& scroll, const Inherited& inherited, ui::Rect rect);

    // Lists, forms and navigation stacks (ElementLists.cpp).
    double listHeight(const declarative::Element& list, const Inherited& inherited, double width, bool draw,
                      ui::Rect rect);
    void drawList(const declarative::Element& list, const Inherited& inherited, ui::Rect rect);
    double drawListSection(const declarative::Element* header, const std::vector<const declarative::Element*>& rows,
                           const declarative::Element* footer, const Inherited& inherited, ui::Rect area, bool inset,
                           bool draw);
    void drawNavigationStack(const declarative::Element& stack, const Inherited& inherited, ui::Rect rect);

    // Presentations over a host (ElementPresentations.cpp).
    void drawPresentations(const declarative::Host& host, ui::Rect bounds, ui::EdgeInsets safeArea);

    cairo_t* cairo_;
    double scale_;
    std::map<Key, ui::Size> measured_;
};

// Where an alignment puts content across and down a larger frame: 0 leading or top, 0.5 centre, 1 trailing
// or bottom.
double alignmentX(declarative::Alignment alignment);
double alignmentY(declarative::Alignment alignment);

// The children a stack, list or section lays out: groups and components without modifiers give their
// children in their place; empty elements are left out.
std::vector<const declarative::Element*> laidOutChildren(const declarative::Element& element, size_t first = 0);

}  // namespace platform::render::internal
