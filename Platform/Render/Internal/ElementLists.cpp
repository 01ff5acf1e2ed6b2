// Lists, forms and navigation stacks of ElementPainter. Rows span the list's width (inset in the grouped
// styles, in white cards on the grouped background); sections show their header and footer in small grey
// text; the top screen of a navigation stack shows under a bar with its title and toolbar.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"

#include <cairo.h>

#include <algorithm>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

constexpr double kRowHeight = 44;
constexpr ui::EdgeInsets kRowInsets{6, 16, 6, 16};
constexpr double kCardMargin = 16;
constexpr double kCardRadius = 10;
constexpr double kSectionGap = 20;
constexpr double kHeaderGap = 6;
constexpr double kBarHeight = 44;
constexpr double kLargeTitleHeight = 52;
constexpr double kNavigationMargin = 16;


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
        if (row->kind() != d::ElementKind::disclosureGroup || !row->modifiers().empty()) {
            flat.push_back(row);
            continue;
        }
        if (!row->children().empty()) flat.push_back(&row->children().front());
        for (const d::Element* inner : expandedRows(laidOutChildren(*row, 1))) flat.push_back(inner);
    }
    return flat;
}

// The first modifier M on the top screen's tree, not looking into nested navigation stacks.
template <class M>
const M* screenModifier(const d::Element& element) {
    if (const M* found = element.modifier<M>()) return found;
    for (const d::Element& child : element.children()) {
        if (child.kind() == d::ElementKind::navigationStack) continue;
        if (const M* found = screenModifier<M>(child)) return found;
    }
    return nullptr;
}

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
    look.color = ui::Color::system(ui::SystemColor::secondaryLabel);
    const ui::AttributedString text(std::to_string(count));
    const ui::Size size = TextEngine::shared().measure(text, look, {}, {});
    TextEngine::shared().draw(cairo, text, look, placed(size, inside, 1, 0.5));
}

// The height of a scrolled list's first `count` slots: rows the host built above the visible ones
// (overscan), which the picture leaves out above the list's top.
double overscanHeight(ElementPainter& painter, const d::Element& list, const Inherited& inherited, double width,
                      size_t count) {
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
    for (size_t index = 0; index < count && index < slots.size(); ++index) {
        const auto* insets = slots[index]->modifier<d::ListRowInsets>();
        const ui::EdgeInsets padding = insets && insets->insets ? *insets->insets : kRowInsets;
        const ui::Size content =
            painter.measure(*slots[index], inherited, {width - padding.left - padding.right, std::nullopt});
        height += std::max(kRowHeight, content.height + padding.top + padding.bottom);
    }
    return height;
}

}  // namespace

double ElementPainter::drawListSection(const d::Element* header, const std::vector<const d::Element*>& givenRows,
                                       const d::Element* footer, const Inherited& inherited, ui::Rect area, bool inset,
                                       bool draw) {
    const std::vector<const d::Element*> rows = expandedRows(givenRows);
    const double margin = inset ? kCardMargin : 0;
    const ui::Rect card{{area.origin.x + margin, area.origin.y}, {area.size.width - 2 * margin, 0}};
    double y = area.origin.y;
    Inherited caption = inherited;
    caption.font = ui::Font::style(ui::TextStyle::footnote);
    caption.foreground = ui::Color::system(ui::SystemColor::secondaryLabel);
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
    for (const d::Element* row : rows) {
        const auto* insets = row->modifier<d::ListRowInsets>();
        const ui::EdgeInsets padding = insets && insets->insets ? *insets->insets : kRowInsets;
        const ui::Size content = measure(*row, inherited, {card.size.width - padding.left - padding.right, std::nullopt});
        const double height = std::max(kRowHeight, content.height + padding.top + padding.bottom);
        rowRects.push_back({{card.origin.x, y}, {card.size.width, height}});
        y += height;
    }
    if (draw && inset && !rows.empty()) {
        fillRect(cairo_, {card.origin.x, rowRects.front().origin.y, card.size.width, y - rowRects.front().origin.y},
                 ui::Color::white(), kCardRadius);
    }
    for (size_t index = 0; draw && index < rows.size(); ++index) {
        const d::Element& row = *rows[index];
        const ui::Rect rect = rowRects[index];
        if (const auto* background = row.modifier<d::ListRowBackground>()) this->draw(background->content, inherited, rect);
        const auto* insets = row.modifier<d::ListRowInsets>();
        const ui::EdgeInsets padding = insets && insets->insets ? *insets->insets : kRowInsets;
        const ui::Rect inside = rect.insetBy(padding);
        const ui::Size content = measure(row, inherited, {inside.size.width, std::nullopt});
        this->draw(row, inherited, placed(content, inside, 0, 0.5));
        if (row.kind() == d::ElementKind::navigationLink) drawChevron(cairo_, rect);
        if (const auto* badge = row.modifier<d::Badge>(); badge && badge->count > 0) {
            drawBadge(cairo_, badge->count, inside, textLook(inherited));
        }
        const auto* separator = row.modifier<d::ListRowSeparator>();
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
    return y - area.origin.y + (inset ? kSectionGap : 0);
}

double ElementPainter::listHeight(const d::Element& list, const Inherited& given, double width, bool draw,
                                  ui::Rect rect) {
    Inherited inherited = given;
    inherited.stackAxis.reset();
    const bool grouped = isGrouped(list, inherited);
    double y = grouped ? kSectionGap : 0;
    std::vector<const d::Element*> pending;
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
        flush();
        const auto& parts = item->children();
        const d::Element* header = !parts.empty() && !parts.front().isEmpty() ? &parts.front() : nullptr;
        const d::Element* footer = parts.size() > 1 && !parts.back().isEmpty() ? &parts.back() : nullptr;
        y += drawListSection(header, sectionRows(*item), footer, inherited, area(), grouped, draw);
    }
    flush();
    return y;
}

void ElementPainter::drawList(const d::Element& list, const Inherited& inherited, ui::Rect rect) {
    const auto* background = list.modifier<d::ScrollContentBackground>();
    if (!background || background->visibility != d::Visibility::hidden) {
        fillRect(cairo_, rect,
                 isGrouped(list, inherited) ? ui::Color::system(ui::SystemColor::groupedBackground) : ui::Color::white());
    }
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cairo_);
    // A scrolled lazy list holds rows above its visible ones: they stay above the top.
    const auto& window = list.spec<d::ListSpec>().window;
    const double hidden =
        window ? overscanHeight(*this, list, inherited, rect.size.width, window->firstVisible - window->first) : 0;
    listHeight(list, inherited, rect.size.width, true, {{rect.origin.x, rect.origin.y - hidden}, rect.size});
    cairo_restore(cairo_);
}

void ElementPainter::drawNavigationStack(const d::Element& stack, const Inherited& inherited, ui::Rect rect) {
    if (stack.children().empty()) return;
    const d::Element& top = stack.children().back();
    const auto* title = screenModifier<d::NavigationTitle>(top);
    const bool large = title && title->mode == d::TitleDisplayMode::large;
    const double barHeight = kBarHeight + (large ? kLargeTitleHeight : 0);
    const ui::Rect bar{rect.origin, {rect.size.width, barHeight}};
    fillRect(cairo_, bar, barColor());
    fillRect(cairo_, {{bar.origin.x, bar.maxY() - 1 / scale_}, {bar.size.width, 1 / scale_}}, separatorColor());
    if (title && !title->title.empty()) {
        TextLook look = textLook(inherited);
        look.color = ui::Color::system(ui::SystemColor::label);
        look.font = large ? ui::Font::system(34, ui::FontWeight::bold) : ui::Font::system(17, ui::FontWeight::semibold);
        const ui::AttributedString text(title->title);
        const ui::Size size = TextEngine::shared().measure(text, look, rect.size.width - 2 * kNavigationMargin, {});
        const ui::Rect place = large ? ui::Rect{{rect.origin.x + kNavigationMargin, rect.origin.y + kBarHeight}, {size.width, kLargeTitleHeight}}
                                     : placed(size, {rect.origin, {rect.size.width, kBarHeight}}, 0.5, 0.5);
        TextEngine::shared().draw(cairo_, text, look, large ? placed(size, place, 0, 0.5) : place);
    }
    if (const auto* toolbar = screenModifier<d::Toolbar>(top)) {
        double leading = rect.origin.x + kNavigationMargin, trailing = rect.maxX() - kNavigationMargin;
        for (const d::ToolbarItem& item : toolbar->items) {
            const ui::Size size = measure(item.content, inherited, {rect.size.width / 3, kBarHeight});
            const bool left = item.placement == d::ToolbarItem::Placement::navigationBarLeading;
            const double x = left ? leading : trailing - size.width;
            draw(item.content, inherited, {{x, rect.origin.y + (kBarHeight - size.height) / 2}, size});
            (left ? leading : trailing) += left ? size.width + kNavigationMargin / 2 : -(size.width + kNavigationMargin / 2);
        }
    }
    const ui::Rect content{{rect.origin.x, rect.origin.y + barHeight}, {rect.size.width, rect.size.height - barHeight}};
    drawRoot(top, inherited, content);
}

}  // namespace platform::render::internal
