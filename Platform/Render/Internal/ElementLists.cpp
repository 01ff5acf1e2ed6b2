// Lists, forms and navigation stacks of ElementPainter. Rows span the list's width (inset in the grouped
// styles, in white cards on the grouped background); sections show their header and footer in small grey
// text; the top screen of a navigation stack shows under a bar with its title and toolbar.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

// A minimum, not a fixed height: content 20 high with insets of 6 and 6 needs 32 and gets 44,
// while content 50 high gets 62.
constexpr double kRowHeight = 44;
constexpr ui::EdgeInsets kRowInsets{6, 16, 6, 16};
constexpr double kCardMargin = 16;
constexpr double kCardRadius = 10;
constexpr double kSectionGap = 20;
constexpr double kHeaderGap = 6;
constexpr double kBarHeight = 44;
constexpr double kNavigationMargin = 16;
constexpr double kBarIconSide = 28;
// Added to a navigation link's right inset, so that its content ends before the chevron begins. It
// has to stay in step with the offsets in drawChevron.
constexpr double kChevronRoom = 20;


// An explicit style decides alone. With the automatic style a form is grouped, and another list is
// grouped as soon as one of its laid out items is a section. Both the height calculation and the
// background colour rely on this answer, so they have to ask with the same list style.
bool isGrouped(const d::Element& list, const Inherited& inherited) {
    const auto style = inherited.listStyle.value_or(d::ListStyle::automatic);
    if (style != d::ListStyle::automatic) return style != d::ListStyle::plain;
    if (list.kind() == d::ElementKind::form) return true;
    const auto items = laidOutChildren(list);
    return std::any_of(items.begin(), items.end(), [](const d::Element* item) {
        return item->kind() == d::ElementKind::section;
    });
}

// A section's rows: its children between the header (first) and the footer (last), flattened.
std::vector<const d::Element*> sectionRows(const d::Element& section) {
    // Header and footer are recognised by address, which works because laidOutChildren returns
    // pointers to the section's own children and not copies. Children header, A, an unmodified
    // group of B and C, footer give the rows A, B and C. Empty children have already been left out
    // by laidOutChildren.
    std::vector<const d::Element*> rows;
    const auto all = laidOutChildren(section);
    const auto& children = section.children();
    for (const d::Element* child : all) {
        if (!children.empty() && (child == &children.front() || child == &children.back())) continue;
        rows.push_back(child);
    }
    return rows;
}

// A disclosure group's label and, while expanded, its content, as rows.
std::vector<const d::Element*> expandedRows(const std::vector<const d::Element*>& rows) {
    std::vector<const d::Element*> flat;
    for (const d::Element* row : rows) {
        // A disclosure group that carries modifiers stays a single row, because splitting it would
        // leave no element to which those modifiers apply.
        if (row->kind() != d::ElementKind::disclosureGroup || !row->modifiers().empty()) {
            flat.push_back(row);
            continue;
        }
        if (!row->children().empty()) flat.push_back(&row->children().front());
        // Child 0 is the label, so the content starts at index 1. The recursion opens disclosure
        // groups inside this one too, and their rows follow directly after their own label.
        for (const d::Element* inner : expandedRows(laidOutChildren(*row, 1))) flat.push_back(inner);
    }
    return flat;
}

// The first modifier M on the top screen's tree, not looking into nested navigation stacks.
template <class M>
const M* screenModifier(const d::Element& element) {
    // The search goes depth first and looks at an element before its children, so the modifier
    // nearest the screen's root wins, and among siblings the earlier one.
    if (const M* found = element.modifier<M>()) return found;
    for (const d::Element& child : element.children()) {
        if (child.kind() == d::ElementKind::navigationStack) continue;
        if (const M* found = screenModifier<M>(child)) return found;
    }
    return nullptr;
}

// Expects the full row rect, not the inset one. In a row from 0 to 320, x is 300: the arms start
// at 296 and the tip is at 302. The link's content ends at 320 - 16 - 20 = 284, which leaves 12
// free between them.
void drawChevron(cairo_t* cairo, ui::Rect row) {
    cairo_save(cairo);
    setColor(cairo, ui::Color::rgb255(196, 196, 199));
    cairo_set_line_width(cairo, 2);
    const double x = row.maxX() - kRowInsets.right - 4, y = row.midY();
    cairo_move_to(cairo, x - 4, y - 6);
    cairo_line_to(cairo, x + 2, y);
    cairo_line_to(cairo, x - 4, y + 6);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

// A row's count in grey at its trailing end.
void drawBadge(cairo_t* cairo, int count, ui::Rect inside, TextLook look) {
    // The look is a copy, so the grey does not reach the caller's text. The number is measured
    // without limits and then placed at the right end of the inset row, centred vertically.
    look.color = ui::Color::system(ui::SystemColor::secondaryLabel);
    const ui::AttributedString text(std::to_string(count));
    const ui::Size size = TextEngine::shared().measure(text, look, {}, {});
    TextEngine::shared().draw(cairo, text, look, placed(size, inside, 1, 0.5));
}

// The height of a scrolled list's first `count` slots: rows the host built above the visible ones
// (overscan), which the picture leaves out above the list's top.
double overscanHeight(ElementPainter& painter, const d::Element& list, const Inherited& inherited, double width,
                      size_t count) {
    // Slots are counted in display order, with a section opened into its header, rows and footer.
    // An empty header or footer takes no slot. A section with fewer than two children counts as
    // one slot.
    std::vector<const d::Element*> slots;
    for (const d::Element* item : laidOutChildren(list)) {
        if (item->kind() != d::ElementKind::section || item->children().size() < 2) {
            slots.push_back(item);
            continue;
        }
        if (!item->children().front().isEmpty()) slots.push_back(&item->children().front());
        for (const d::Element* row : sectionRows(*item)) slots.push_back(row);
        if (!item->children().back().isEmpty()) slots.push_back(&item->children().back());
    }
    double height = 0;
    // The second condition lets a count larger than the list simply add up the slots there are.
    for (size_t index = 0; index < count && index < slots.size(); ++index) {
        const auto* insets = slots[index]->modifier<d::ListRowInsets>();
        // The modifier can be present without insets, and then the defaults apply just as when it
        // is absent.
        const ui::EdgeInsets padding = insets && insets->insets ? *insets->insets : kRowInsets;
        const ui::Size content =
            painter.measure(*slots[index], inherited, {width - padding.left - padding.right, std::nullopt});
        height += std::max(kRowHeight, content.height + padding.top + padding.bottom);
    }
    return height;
}

}  // namespace

// Measures and optionally draws one section, moving y down as it goes, and returns the height
// used. Both uses share the same arithmetic, so a measured list and a drawn one cannot drift
// apart. The height of the area is not read; its origin and width are what count.
double ElementPainter::drawListSection(const d::Element* header, const std::vector<const d::Element*>& givenRows,
                                       const d::Element* footer, const Inherited& inherited, ui::Rect area, bool inset,
                                       bool draw) {
    const std::vector<const d::Element*> rows = expandedRows(givenRows);
    const double margin = inset ? kCardMargin : 0;
    // An inset card loses the margin on both sides: an area 320 wide at x 0 gives a card 288 wide
    // at x 16. Its height of 0 is a placeholder, as the rows decide the real one.
    const ui::Rect card{{area.origin.x + margin, area.origin.y}, {area.size.width - 2 * margin, 0}};
    double y = area.origin.y;
    Inherited caption = inherited;
    caption.font = ui::Font::style(ui::TextStyle::footnote);
    caption.foreground = ui::Color::system(ui::SystemColor::secondaryLabel);
    // Places one caption at y and moves y past it, also when nothing is drawn, because the
    // returned height depends on it. Its width is the card's less the default row insets, so
    // captions line up with rows that use those insets.
    const auto note = [&](const d::Element* text, bool uppercase) {
        Inherited look = caption;
        look.uppercase = uppercase;
        const double width = card.size.width - kRowInsets.left - kRowInsets.right;
        const ui::Size size = measure(*text, look, {width, std::nullopt});
        if (draw) this->draw(*text, look, {{card.origin.x + kRowInsets.left, y}, size});
        y += size.height + kHeaderGap;
    };
    if (header) note(header, true);
    std::vector<ui::Rect> rowRects;
    // A link's content stops left of its chevron.
    const auto rowPadding = [](const d::Element& row) {
        const auto* insets = row.modifier<d::ListRowInsets>();
        ui::EdgeInsets padding = insets && insets->insets ? *insets->insets : kRowInsets;
        if (row.kind() == d::ElementKind::navigationLink) padding.right += kChevronRoom;
        return padding;
    };
    // The rows are measured before any is painted, because the white card lies beneath them and
    // its height is known only once the last row has been added up.
    for (const d::Element* row : rows) {
        const ui::EdgeInsets padding = rowPadding(*row);
        const ui::Size content = measure(*row, inherited, {card.size.width - padding.left - padding.right, std::nullopt});
        const double height = std::max(kRowHeight, content.height + padding.top + padding.bottom);
        rowRects.push_back({{card.origin.x, y}, {card.size.width, height}});
        y += height;
    }
    // The check for rows also protects rowRects.front(), which must not be called on an empty
    // vector. A section with just a header gets no card.
    if (draw && inset && !rows.empty()) {
        fillRect(cairo_, {card.origin.x, rowRects.front().origin.y, card.size.width, y - rowRects.front().origin.y},
                 ui::Color::white(), kCardRadius);
    }
    for (size_t index = 0; draw && index < rows.size(); ++index) {
        const d::Element& row = *rows[index];
        const ui::Rect rect = rowRects[index];
        // The row's background fills the whole row rect, insets included, and has to be painted
        // before the content it lies behind.
        if (const auto* background = row.modifier<d::ListRowBackground>()) this->draw(background->content, inherited, rect);
        const ui::EdgeInsets padding = rowPadding(row);
        const ui::Rect inside = rect.insetBy(padding);
        // The width proposed here matches the one used for the row's height above; a different
        // width could wrap the text differently and overflow the row. Content lower than the row
        // is centred vertically.
        const ui::Size content = measure(row, inherited, {inside.size.width, std::nullopt});
        this->draw(row, inherited, placed(content, inside, 0, 0.5));
        if (row.kind() == d::ElementKind::navigationLink) drawChevron(cairo_, rect);
        if (const auto* badge = row.modifier<d::Badge>(); badge && badge->count > 0) {
            drawBadge(cairo_, badge->count, inside, textLook(inherited));
        }
        const auto* separator = row.modifier<d::ListRowSeparator>();
        // The last row of a card has no line beneath it, while the last row of a plain section
        // does. The line starts at the row's left inset and runs to its right edge, 1 / scale_
        // thick, which is 0.5 at a scale of 2.
        const bool last = index + 1 == rows.size();
        if ((!last || !inset) && !(separator && separator->visibility == d::Visibility::hidden)) {
            fillRect(cairo_, {{rect.origin.x + padding.left, rect.maxY() - 1 / scale_},
                              {rect.size.width - padding.left, 1 / scale_}},
                     separatorColor());
        }
    }
    if (footer) {
        y += kHeaderGap;
        note(footer, false);
    }
    // The gap after the section belongs to its height in the inset styles, so callers add none. A
    // card with a header 16 high and one row of 44 returns 16 + 6 + 44 + 20 = 86.
    return y - area.origin.y + (inset ? kSectionGap : 0);
}

// Walks the list once, to measure it or to draw it, and returns its full height. Rows outside
// sections are collected in pending and treated as a section without header or footer: A, B, a
// section and C make three calls to drawListSection, the first with A and B, the last with C.
double ElementPainter::listHeight(const d::Element& list, const Inherited& given, double width, bool draw,
                                  ui::Rect rect) {
    Inherited inherited = given;
    // Rows do not lie along the axis of a stack around the list, so that setting is cleared before
    // anything is measured.
    inherited.stackAxis.reset();
    const bool grouped = isGrouped(list, inherited);
    double y = grouped ? kSectionGap : 0;
    std::vector<const d::Element*> pending;
    // The lambda holds y by reference, so each call gives the area at the current position and
    // must come after y has been moved on.
    const auto area = [&] { return ui::Rect{{rect.origin.x, rect.origin.y + y}, {width, 0}}; };
    const auto flush = [&] {
        if (pending.empty()) return;
        y += drawListSection(nullptr, pending, nullptr, inherited, area(), grouped, draw);
        pending.clear();
    };
    for (const d::Element* item : laidOutChildren(list)) {
        if (item->kind() != d::ElementKind::section) {
            pending.push_back(item);
            continue;
        }
        // Loose rows collected so far come before this section in the list, so they have to be
        // laid out first to keep the order.
        flush();
        const auto& parts = item->children();
        const d::Element* header = !parts.empty() && !parts.front().isEmpty() ? &parts.front() : nullptr;
        // A footer needs at least two children. Otherwise a single child would be both header and
        // footer and would show twice.
        const d::Element* footer = parts.size() > 1 && !parts.back().isEmpty() ? &parts.back() : nullptr;
        y += drawListSection(header, sectionRows(*item), footer, inherited, area(), grouped, draw);
    }
    flush();
    return y;
}

// Fills the background unless it is explicitly hidden, then draws the rows through listHeight,
// clipped to the list's rect. The fill comes first because the rows and cards lie on it.
void ElementPainter::drawList(const d::Element& list, const Inherited& inherited, ui::Rect rect) {
    const auto* background = list.modifier<d::ScrollContentBackground>();
    if (!background || background->visibility != d::Visibility::hidden) {
        fillRect(cairo_, rect,
                 isGrouped(list, inherited) ? ui::Color::system(ui::SystemColor::groupedBackground) : ui::Color::white());
    }
    // Without the clip, rows beyond the bottom and the ones shifted above the top would paint over
    // the list's neighbours.
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cairo_);
    // A scrolled lazy list holds rows above its visible ones: they stay above the top.
    const auto& window = list.spec<d::ListSpec>().window;
    // With first at 10 and firstVisible at 13, the first three slots are the hidden ones. The
    // difference is passed as a size_t, so firstVisible must not be less than first. Without a
    // window nothing is shifted.
    const double hidden =
        window ? overscanHeight(*this, list, inherited, rect.size.width, window->firstVisible - window->first) : 0;
    // The origin moves up by the hidden height, which puts the first visible row at the list's top
    // edge. The returned height is of no use here.
    listHeight(list, inherited, rect.size.width, true, {{rect.origin.x, rect.origin.y - hidden}, rect.size});
    cairo_restore(cairo_);
}

// Searches depth first and returns the first stack met, the root itself included, or null. The
// pointer refers into the given tree and is good as long as that tree stays unchanged.
const d::Element* ElementPainter::firstNavigationStack(const d::Element& root) {
    if (root.kind() == d::ElementKind::navigationStack) return &root;
    for (const d::Element& child : root.children()) {
        if (const d::Element* found = firstNavigationStack(child)) return found;
    }
    return nullptr;
}

// Collects what a bar shows for the last child, which is the screen on top. The toolbar entries
// are pointers into the element tree, so the result must not outlive it. An empty stack yields a
// depth of 0 and otherwise default values.
StackChrome ElementPainter::chromeOf(const d::Element& stack) {
    StackChrome chrome;
    chrome.depth = stack.children().size();
    if (stack.children().empty()) return chrome;
    const d::Element& top = stack.children().back();
    if (const auto* title = screenModifier<d::NavigationTitle>(top)) {
        // An empty title leaves chrome.title unset, yet its display mode still counts.
        if (!title->title.empty()) chrome.title = title->title;
        chrome.largeTitle = title->mode == d::TitleDisplayMode::large;
    }
    if (const auto* toolbar = screenModifier<d::Toolbar>(top)) {
        for (const d::ToolbarItem& item : toolbar->items) chrome.toolbar.push_back(&item);
    }
    if (chrome.depth > 1) {
        // The back title comes from the screen just below the top: in a stack of three, index 2 is
        // shown and index 1 names the button. A missing or empty title there becomes "Back". With
        // a single screen backTitle stays unset, and so no back button is drawn.
        const auto* below = screenModifier<d::NavigationTitle>(stack.children()[chrome.depth - 2]);
        chrome.backTitle = below && !below->title.empty() ? below->title : std::string("Back");
    }
    return chrome;
}

namespace {

void collectOuterToolbar(const d::Element& element, std::vector<const d::ToolbarItem*>& into) {
    // Items inside a navigation stack belong to that stack's own bar, so the walk ends there.
    // Unlike screenModifier this gathers from every toolbar it reaches, an element's own items
    // ahead of those of its children.
    if (element.kind() == d::ElementKind::navigationStack) return;
    for (const d::Toolbar* toolbar : element.modifiersOf<d::Toolbar>()) {
        for (const d::ToolbarItem& item : toolbar->items) into.push_back(&item);
    }
    for (const d::Element& child : element.children()) collectOuterToolbar(child, into);
}

// Any other placement counts as trailing, so each item lands on exactly one side of the bar.
bool isLeading(const d::ToolbarItem& item) { return item.placement == d::ToolbarItem::Placement::navigationBarLeading; }

}  // namespace

std::vector<const d::ToolbarItem*> ElementPainter::outerToolbar(const d::Element& root) {
    std::vector<const d::ToolbarItem*> items;
    collectOuterToolbar(root, items);
    return items;
}

// Three answers are possible: true or false when the title names a mode, and none when there is no
// title or its mode is automatic, which leaves the choice to the caller.
std::optional<bool> ElementPainter::outerTitleIsLarge(const d::Element& root) {
    const auto* title = screenModifier<d::NavigationTitle>(root);
    if (!title || title->mode == d::TitleDisplayMode::automatic) return std::nullopt;
    return title->mode == d::TitleDisplayMode::large;
}

// Turns the element based chrome into the content that drawBar understands. Items keep their order
// within each side. No large title font is set here, so a title passed on this way is drawn within
// the bar row.
BarContent ElementPainter::barContent(const StackChrome& chrome) {
    BarContent content;
    content.title = chrome.title;
    content.back = chrome.backTitle;
    for (const d::ToolbarItem* item : chrome.toolbar) {
        (isLeading(*item) ? content.leading : content.trailing).push_back(BarItem::of(item->content));
    }
    return content;
}

// Draws a whole navigation bar. The row is just the strip for buttons and a small title; with a
// large title font the bar reaches kLargeTitleHeight further down. Buttons are placed first,
// because the small title gets whatever room they leave.
void ElementPainter::drawBar(const BarContent& content, ui::Rect row) {
    const ui::Rect whole{row.origin, {row.size.width, row.size.height + (content.largeTitleFont ? kLargeTitleHeight : 0)}};
    if (!content.transparent) {
        fillRect(cairo_, whole, content.background.value_or(barColor()));
        fillRect(cairo_, {{whole.origin.x, whole.maxY() - 1 / scale_}, {whole.size.width, 1 / scale_}}, separatorColor());
    }
    DrawnReport::report(cairo_, DrawnFrame::Kind::navigationBar, content.title.value_or(""), whole);
    if (content.title && content.largeTitleFont) {
        TextLook look;
        look.font = *content.largeTitleFont;
        look.color = ui::Color::system(ui::SystemColor::label);
        look.lineLimit = 1;
        const ui::AttributedString text(*content.title);
        // The width is kept from going below 0 for a bar narrower than its two margins.
        const ui::Rect area{{row.origin.x + kNavigationMargin, row.maxY()},
                            {std::max(row.size.width - 2 * kNavigationMargin, 0.0), kLargeTitleHeight}};
        const ui::Size size = TextEngine::shared().measure(text, look, area.size.width, area.size.height);
        const ui::Rect place = placed(size, area, 0, 0.5);
        DrawnReport::report(cairo_, DrawnFrame::Kind::text, *content.title, place);
        TextEngine::shared().draw(cairo_, text, look, place);
    }
    const ui::Rect bar = row;
    Inherited inherited;
    if (content.tint) inherited.tint = *content.tint;
    TextLook itemLook = textLook(inherited);
    itemLook.font = ui::Font::system(17);
    auto& engine = TextEngine::shared();
    // An item is sized by the first thing it has: an element, then an image, then its title.
    // Elements are offered a third of the bar's width and titles are measured within it, so that a
    // long item leaves room for the others.
    const auto itemSize = [&](const BarItem& item) -> ui::Size {
        if (item.content) return measure(*item.content, inherited, {bar.size.width / 3, kBarHeight});
        if (item.image) {
            const ui::Size size = item.image->hasBitmap() ? item.image->size() : ui::Size{kBarIconSide, kBarIconSide};
            // Images shrink to fit a 28 square but do not grow: 56 by 28 gets a scale of 0.5 and
            // becomes 28 by 14, while 20 by 20 stays as it is. The inner 1.0 avoids dividing by
            // zero for an image of size 0.
            const double scale = std::min(1.0, kBarIconSide / std::max(std::max(size.width, size.height), 1.0));
            return {size.width * scale, size.height * scale};
        }
        return engine.measure(ui::AttributedString(item.title), itemLook, bar.size.width / 3, {});
    };
    const auto drawItem = [&](const BarItem& item, ui::Rect rect) {
        if (item.content) {
            draw(*item.content, inherited, rect);
            return;
        }
        TextLook look = itemLook;
        look.color = item.tint.value_or(inherited.tint);
        // Being disabled overrides the item's own tint, so this has to come after the tint is
        // chosen.
        if (!item.enabled) look.color = ui::Color::system(ui::SystemColor::secondaryLabel);
        if (item.image) {
            // Bar button images are templates in the tint unless drawn in their own colours.
            const ui::Image shown = item.image->renderingMode() == ui::RenderingMode::automatic
                                        ? item.image->withRenderingMode(ui::RenderingMode::alwaysTemplate)
                                        : *item.image;
            // An image that cannot be drawn leaves a named placeholder in its place, so the gap is
            // visible in the picture.
            if (!internal::drawImage(cairo_, shown, rect, look.color)) {
                drawPlaceholder(cairo_, rect, "the image \"" + item.image->name() + "\"");
            }
            return;
        }
        DrawnReport::report(cairo_, DrawnFrame::Kind::text, item.title, rect);
        engine.draw(cairo_, ui::AttributedString(item.title), look, rect);
    };
    // The two positions move towards each other as items are placed: leading is the next free x
    // from the left, trailing the last free x from the right.
    double leading = bar.origin.x + kNavigationMargin, trailing = bar.maxX() - kNavigationMargin;
    if (content.back) {
        TextLook look = itemLook;
        look.color = inherited.tint;
        cairo_save(cairo_);
        setColor(cairo_, look.color);
        cairo_set_line_width(cairo_, 2.5);
        cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo_, CAIRO_LINE_JOIN_ROUND);
        const double x = bar.origin.x + 10, y = bar.midY();
        cairo_move_to(cairo_, x + 7, y - 10);
        cairo_line_to(cairo_, x, y);
        cairo_line_to(cairo_, x + 7, y + 10);
        cairo_stroke(cairo_);
        cairo_restore(cairo_);
        look.lineLimit = 1;
        // A title too long for the button gives way to "Back", as on the platform.
        ui::AttributedString text(*content.back);
        // This measurement has no width limit, to learn the title's natural width. On a bar 375
        // wide the limit is 125, so a title 140 wide is replaced. The next measurement does apply
        // the limit, which covers the replacement text on a very narrow bar.
        if (engine.measure(text, look, {}, {}).width > bar.size.width / 3) text = ui::AttributedString("Back");
        const ui::Size size = engine.measure(text, look, bar.size.width / 3, kBarHeight);
        const ui::Rect rect = placed(size, {{x + 13, bar.origin.y}, {size.width, bar.size.height}}, 0, 0.5);
        DrawnReport::report(cairo_, DrawnFrame::Kind::text, text.string(), rect);
        engine.draw(cairo_, text, look, rect);
        leading = rect.maxX() + kNavigationMargin / 2;
    }
    // A back button takes the place of the leading items, which are then not drawn at all.
    for (const BarItem& item : content.back ? std::vector<BarItem>{} : content.leading) {
        const ui::Size size = itemSize(item);
        drawItem(item, placed(size, {{leading, bar.origin.y}, {size.width, bar.size.height}}, 0, 0.5));
        leading += size.width + kNavigationMargin / 2;
    }
    // Trailing items are placed from the right edge inwards, so the first one in the list ends up
    // rightmost.
    for (const BarItem& item : content.trailing) {
        const ui::Size size = itemSize(item);
        drawItem(item, placed(size, {{trailing - size.width, bar.origin.y}, {size.width, bar.size.height}}, 0, 0.5));
        trailing -= size.width + kNavigationMargin / 2;
    }
    if (content.title && !content.largeTitleFont) {
        TextLook look = textLook(inherited);
        look.color = ui::Color::system(ui::SystemColor::label);
        look.font = ui::Font::system(17, ui::FontWeight::semibold);
        look.lineLimit = 1;
        // Centred on the bar while the items leave room, else between them.
        const double room = std::max(leading - bar.origin.x, bar.maxX() - trailing);
        const double width = std::max(bar.size.width - 2 * room, 0.0);
        const ui::AttributedString text(*content.title);
        const ui::Size size = engine.measure(text, look, width, kBarHeight);
        const ui::Rect rect = placed(size, {{bar.origin.x + room, bar.origin.y}, {width, bar.size.height}}, 0.5, 0.5);
        DrawnReport::report(cairo_, DrawnFrame::Kind::text, *content.title, rect);
        engine.draw(cairo_, text, look, rect);
    }
}

// Draws just the top screen, the last child, beneath a bar built by chromeOf and barContent. An
// empty stack draws nothing.
void ElementPainter::drawNavigationStack(const d::Element& stack, const Inherited& inherited, ui::Rect rect) {
    if (stack.children().empty()) return;
    const d::Element& top = stack.children().back();
    // The flag is cleared as it is read, so it applies to one stack only: that one gives its whole
    // rect to the screen, and a stack nested inside it draws its own bar again.
    if (std::exchange(stackBarReplaced_, false)) {
        drawRoot(top, inherited, rect);
        return;
    }
    const StackChrome chrome = chromeOf(stack);
    const double barHeight = kBarHeight + (chrome.largeTitle ? kLargeTitleHeight : 0);
    BarContent bar = barContent(chrome);
    // The large title is drawn further down in this method, so it is removed from the bar to keep
    // it from showing twice.
    if (chrome.largeTitle) bar.title.reset();
    drawBar(bar, {rect.origin, {rect.size.width, kBarHeight}});
    if (chrome.largeTitle && chrome.title) {
        fillRect(cairo_, {{rect.origin.x, rect.origin.y + kBarHeight}, {rect.size.width, kLargeTitleHeight}}, barColor());
        TextLook look = textLook(inherited);
        look.color = ui::Color::system(ui::SystemColor::label);
        look.font = ui::Font::system(34, ui::FontWeight::bold);
        look.lineLimit = 1;
        const ui::AttributedString text(*chrome.title);
        const ui::Size size = TextEngine::shared().measure(text, look, rect.size.width - 2 * kNavigationMargin, {});
        const ui::Rect place{{rect.origin.x + kNavigationMargin, rect.origin.y + kBarHeight},
                             {size.width, kLargeTitleHeight}};
        TextEngine::shared().draw(cairo_, text, look, placed(size, place, 0, 0.5));
    }
    // The screen gets the rect less the bar, so with a small title a rect 600 high leaves 556 for
    // it. drawRoot centres a screen that does not fill this space.
    const ui::Rect content{{rect.origin.x, rect.origin.y + barHeight}, {rect.size.width, rect.size.height - barHeight}};
    drawRoot(top, inherited, content);
}

}  // namespace platform::render::internal
