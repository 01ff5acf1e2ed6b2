// Lays out and draws a declarative tree: each element is measured for a proposed size (none on an axis:
// its ideal size) and drawn in the rect its parent gives it. Modifiers wrap the content inside-out in
// declaration order; the inherited text and colour settings flow down as an Inherited value.
//
// Layout follows the platform's rules in small: stacks hand the space left to their least flexible
// children first; frames fix, clamp or take what is offered (maxWidth infinity takes it all); padding
// insets; spacers take what is left along their stack; scroll views give their content its ideal
// length and clip it; content that pulls to refresh scrolls too (it starts at its top); lists lay out
// rows and sections at full width. Measured sizes are kept for the
// render, so each element is measured once per proposal.
//
// Thread safety: main thread only; one painter per render.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Render/Internal/TextEngine.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"

#include <cstddef>
#include <string>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::declarative {
class Host;
class RepresentableBase;
struct Searchable;
struct ToolbarItem;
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

// Where the painter put a representable of the tree (in the coordinates it drew in).
struct RepresentablePlacement {
    const declarative::RepresentableBase* representable;
    ui::Rect rect;
};

// What the bar of a navigation stack shows: the top screen's title and toolbar, and the title of the screen
// below it (the back button's) when one was pushed.
struct StackChrome {
    std::optional<std::string> title;
    bool largeTitle = false;
    std::vector<const declarative::ToolbarItem*> toolbar;
    size_t depth = 0;
    std::optional<std::string> backTitle;
};

// The height a large title adds under a navigation bar's row.
constexpr double kLargeTitleHeight = 52;

// One item of a bar: a declarative toolbar item's content, or a title or image of a bar button item.
struct BarItem {
    static BarItem of(const declarative::Element& content) {
        BarItem item;
        item.content = &content;
        return item;
    }
    const declarative::Element* content = nullptr;
    std::string title;
    std::optional<ui::Image> image;
    std::optional<ui::Color> tint;
    bool enabled = true;
};

// What a navigation bar shows: a title, a back button (its text) or leading items, and trailing items.
struct BarContent {
    std::optional<std::string> title;
    // Shown large under the bar's row (the bar is then taller by kLargeTitleHeight), in this font.
    std::optional<ui::Font> largeTitleFont;
    std::optional<std::string> back;
    std::vector<BarItem> leading, trailing;
    // The bar's fill (none: the standard bar colour) and whether it draws none at all.
    std::optional<ui::Color> background;
    bool transparent = false;
    // The colour of items without their own tint.
    std::optional<ui::Color> tint;
};

class ElementPainter {
public:
    ElementPainter(cairo_t* cairo, double scale) : cairo_(cairo), scale_(scale) {}

    // The first navigation stack of `root` (depth first), or null.
    static const declarative::Element* firstNavigationStack(const declarative::Element& root);
    static StackChrome chromeOf(const declarative::Element& stack);
    // The toolbar items declared outside navigation stacks, in tree order (what a hosting controller
    // mirrors into its navigation item).
    static std::vector<const declarative::ToolbarItem*> outerToolbar(const declarative::Element& root);
    // Whether the title the tree declares outside navigation stacks asks for a large (true) or an inline
    // (false) title; none when it declares none or leaves it to the bar.
    static std::optional<bool> outerTitleIsLarge(const declarative::Element& root);

    // A bar at `bar` (its own height, 44 points on the platform) showing `content`.
    void drawBar(const BarContent& content, ui::Rect bar);
    static BarContent barContent(const StackChrome& chrome);

    // When set, the first navigation stack drawn shows no bar of its own: an enclosing bar shows its
    // chrome (a stack inside a screen of a navigation controller).
    void setStackBarReplaced(bool replaced) { stackBarReplaced_ = replaced; }
    // The representables drawn so far, in drawing order.
    const std::vector<RepresentablePlacement>& representables() const { return representables_; }
    // Draws the host's open presentations over `bounds` (drawHost draws them itself unless told not to).
    void drawPresentationsOver(const declarative::Host& host, ui::Rect bounds, ui::EdgeInsets safeArea) {
        drawPresentations(host, bounds, safeArea);
    }
    void setDrawsPresentations(bool draws) { drawsPresentations_ = draws; }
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
    // A group's colour or shape that ignores the safe area is a backdrop: it lies behind the other
    // children at the whole size, as a background would, instead of taking a place in the line.
    struct Line {
        std::vector<const declarative::Element*> children;
        ui::Axis axis;
        double spacing, unit;
        std::vector<const declarative::Element*> backdrops;
        // A lazy stack lays its children out one after the other at their ideal lengths, as in a scroll
        // view: it shares out no space it is offered, so its spacers stay at their least.
        bool lazy = false;
    };
    static Line lineOf(const declarative::Element& element);
    // What a line's stacking gets of `proposal`: a lazy line nothing along its axis.
    static Proposal lineProposal(const Line& line, Proposal proposal);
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

    // `rect` grown, on `edges` where it meets the safe area's edge, to the host's bounds.
    ui::Rect intoSafeArea(ui::Rect rect, ui::Edges edges) const;
    void drawSearchField(const declarative::Searchable& search, const Inherited& inherited, ui::Rect area);

    // Presentations over a host (ElementPresentations.cpp).
    void drawPresentations(const declarative::Host& host, ui::Rect bounds, ui::EdgeInsets safeArea);

    cairo_t* cairo_;
    double scale_;
    std::map<Key, ui::Size> measured_;
    std::optional<ui::Rect> fullBounds_, safeBounds_;
    bool stackBarReplaced_ = false;
    bool drawsPresentations_ = true;
    std::vector<RepresentablePlacement> representables_;
};

// Where an alignment puts content across and down a larger frame: 0 leading or top, 0.5 centre, 1 trailing
// or bottom.
double alignmentX(declarative::Alignment alignment);
double alignmentY(declarative::Alignment alignment);

// The children a stack, list or section lays out: groups and components without modifiers give their
// children in their place; empty elements are left out.
std::vector<const declarative::Element*> laidOutChildren(const declarative::Element& element, size_t first = 0);

}  // namespace platform::render::internal
