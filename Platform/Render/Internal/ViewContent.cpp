// What ViewPainter draws inside a view's layer: labels, buttons, image views, segmented controls,
// switches, activity indicators, text views, navigation and tab bars, the section titles of tables and
// cell selection.
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/Render/Internal/ElementPainter.h"
#include "Platform/Render/Internal/TextEngine.h"
#include "Platform/Render/Internal/ViewPainter.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>

namespace platform::render::internal {

namespace {

// In points, like the other sizes here. It goes into the natural size only: drawSegments() fills
// whatever bounds it is given.
constexpr double kSegmentHeight = 32;
// Added on both sides of the widest title when a segmented control is measured.
constexpr double kSegmentPadding = 12;
constexpr double kSectionTitleInset = 16;
// Also the side of a symbol image whose configuration names no point size.
constexpr double kTabIconSide = 24;


// Measuring and drawing a label both take their look from here, so the size reported and the text
// painted follow the same rules.
TextLook labelLook(const ui::Label& label) {
    TextLook look;
    look.font = label.font();
    look.color = label.textColor();
    // Zero or a negative number of lines means no limit.
    look.lineLimit = label.numberOfLines > 0 ? std::optional(label.numberOfLines) : std::nullopt;
    look.align = label.textAlignment == ui::TextAlignment::center  ? TextAlign::center
                 : label.textAlignment == ui::TextAlignment::right ? TextAlign::trailing
                                                                   : TextAlign::leading;
    switch (label.lineBreakMode) {
        case ui::LineBreakMode::byTruncatingHead: look.overflow = Overflow::ellipsisStart; break;
        case ui::LineBreakMode::byTruncatingMiddle: look.overflow = Overflow::ellipsisMiddle; break;
        case ui::LineBreakMode::byTruncatingTail: look.overflow = Overflow::ellipsisEnd; break;
        // Modes other than the three truncating ones, such as wrapping, show no ellipsis: what
        // does not fit is cut.
        default: look.overflow = Overflow::clip; break;
    }
    return look;
}

// The attributed text wins over the plain one, and a label with neither gives an empty string.
ui::AttributedString labelText(const ui::Label& label) {
    if (auto attributed = label.attributedText()) return *attributed;
    return ui::AttributedString(label.text().value_or(""));
}

// Text centred vertically in `bounds`, as labels and buttons show it.
void drawCentredText(cairo_t* cairo, const ui::AttributedString& text, const TextLook& look, ui::Rect bounds) {
    // The text is measured within the bounds first, then drawn in a box of that height around the
    // middle: 20 points of text in bounds from 0 to 44 start at 22 - 10 = 12. The box keeps the
    // full width so that the look's alignment still has room to act.
    auto& engine = TextEngine::shared();
    const ui::Size size = engine.measure(text, look, bounds.size.width, bounds.size.height);
    engine.draw(cairo, text, look, {{bounds.origin.x, bounds.midY() - size.height / 2}, {bounds.size.width, size.height}});
}

// An explicit title wins over the system item's. An item with neither, such as one with just an
// image, gets an empty title.
std::string itemTitle(const ui::BarButtonItem& item) {
    if (item.title) return *item.title;
    if (!item.systemItem) return {};
    switch (*item.systemItem) {
        case ui::SystemItem::close: return "Close";
        case ui::SystemItem::done: return "Done";
        case ui::SystemItem::cancel: return "Cancel";
        case ui::SystemItem::add: return "+";
    }
    return {};
}

// Brings a bar button item into the form that BarItem::of gives toolbar content, so that
// drawNavigationBar() can put both kinds in one list.
BarItem barItem(const ui::BarButtonItem& item) {
    BarItem made;
    made.title = itemTitle(item);
    made.image = item.image;
    made.tint = item.tintColor;
    made.enabled = item.isEnabled;
    return made;
}

// A bitmap has a size of its own. A symbol can be drawn at any size, so it takes a square of its
// configured point size, or of 24 points when none is set.
ui::Size imageSize(const std::optional<ui::Image>& image) {
    if (!image) return {};
    if (image->hasBitmap()) return image->size();
    const double side = image->symbolConfiguration().pointSize.value_or(kTabIconSide);
    return {side, side};
}

// An image that cannot be drawn leaves a placeholder naming it, so the gap shows up in the
// picture.
void drawImageOrPlaceholder(cairo_t* cairo, const ui::Image& image, ui::Rect rect, std::optional<ui::Color> tint) {
    if (!drawImage(cairo, image, rect, tint)) drawPlaceholder(cairo, rect, "the image \"" + image.name() + "\"");
}

// Gives the rectangle the image is to be drawn in. The two fractions passed to placed() say where
// spare room goes: 0 is left or top, 0.5 the middle, 1 right or bottom.
ui::Rect fitted(ui::Size image, ui::Rect bounds, ui::ContentMode mode) {
    // Keeps the divisions below away from a zero size.
    if (image.width <= 0 || image.height <= 0) return bounds;
    const double sx = bounds.size.width / image.width, sy = bounds.size.height / image.height;
    switch (mode) {
        case ui::ContentMode::scaleToFill: return bounds;
        case ui::ContentMode::scaleAspectFit: {
            // The smaller scale keeps the whole image inside: 100 by 50 in 200 by 200 has scales 2
            // and 4, and becomes 200 by 100.
            const double s = std::min(sx, sy);
            return placed({image.width * s, image.height * s}, bounds, 0.5, 0.5);
        }
        case ui::ContentMode::scaleAspectFill: {
            // The larger scale leaves no gap: the same image becomes 400 by 200 and reaches past
            // the bounds on both sides, and nothing is clipped here.
            const double s = std::max(sx, sy);
            return placed({image.width * s, image.height * s}, bounds, 0.5, 0.5);
        }
        case ui::ContentMode::top: return placed(image, bounds, 0.5, 0);
        case ui::ContentMode::bottom: return placed(image, bounds, 0.5, 1);
        case ui::ContentMode::left: return placed(image, bounds, 0, 0.5);
        case ui::ContentMode::right: return placed(image, bounds, 1, 0.5);
        case ui::ContentMode::center: break;
    }
    return placed(image, bounds, 0.5, 0.5);
}

void drawSegments(cairo_t* cairo, const ui::SegmentedControl& control, ui::Rect bounds) {
    fillRect(cairo, bounds, ui::Color::rgb255(238, 238, 239), 8);
    // At least one, so that a control without segments does not divide by zero. The loop below
    // uses the real number and then draws nothing.
    const int count = std::max(control.numberOfSegments(), 1);
    const double width = bounds.size.width / count;
    TextLook look;
    // Must stay the same font as in naturalSize(), or the titles would not fit the width measured
    // for them.
    look.font = ui::Font::system(13, ui::FontWeight::medium);
    look.align = TextAlign::center;
    for (int index = 0; index < control.numberOfSegments(); ++index) {
        const ui::Rect segment{{bounds.origin.x + width * index, bounds.origin.y}, {width, bounds.size.height}};
        // An index outside the range, as when nothing is selected, highlights no segment. The
        // white plate goes down before the title, which would otherwise be hidden.
        if (index == control.selectedSegmentIndex()) {
            fillRect(cairo, segment.insetBy({2, 2, 2, 2}), ui::Color::white(), 7);
        }
        drawCentredText(cairo, ui::AttributedString(control.items()[size_t(index)]), look, segment);
    }
}

}  // namespace

// The size a view takes from its content with no width to wrap at, so a label's paragraphs stay on
// one line each. Types not handled here give a default Size.
ui::Size naturalSize(const ui::View& view) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        return TextEngine::shared().measure(labelText(*label), labelLook(*label), {}, {});
    }
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        const auto title = button->title(ui::ControlState::normal);
        const ui::Size text = title ? TextEngine::shared().measure(ui::AttributedString(*title), TextLook{}, {}, {})
                                    : ui::Size{};
        const ui::Size image = imageSize(button->image(ui::ControlState::normal));
        const auto& insets = button->contentEdgeInsets;
        // Image and title count side by side for the width, and the taller one sets the height. A
        // 60 by 20 title and a 24 by 24 image with insets of 10 all round give 104 by 44.
        return {text.width + image.width + insets.left + insets.right,
                std::max(text.height, image.height) + insets.top + insets.bottom};
    }
    if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) return imageSize(imageView->image());
    if (const auto* control = dynamic_cast<const ui::SegmentedControl*>(&view)) {
        TextLook look;
        look.font = ui::Font::system(13, ui::FontWeight::medium);
        double widest = 0;
        for (const auto& item : control->items()) {
            widest = std::max(widest, TextEngine::shared().measure(ui::AttributedString(item), look, {}, {}).width);
        }
        // All segments are as wide as the widest title needs: titles 30 and 50 wide give (50 + 24)
        // * 2 = 148. A control without items gets a width of zero.
        return {(widest + 2 * kSegmentPadding) * double(control->numberOfSegments()), kSegmentHeight};
    }
    if (dynamic_cast<const ui::Switch*>(&view)) return kSwitchSize;
    if (dynamic_cast<const ui::ActivityIndicatorView*>(&view)) return {kSpinnerSide, kSpinnerSide};
    return {};
}

// The size that layout should use for a view, where noIntrinsicMetric on both axes means the
// content has no say.
ui::Size intrinsicSize(const ui::View& view, std::optional<double> width) {
    const ui::Size own = view.intrinsicContentSize();
    // A view that states even one axis itself is taken at its word, and the other axis is passed
    // on as it is.
    if (own.width != ui::View::noIntrinsicMetric || own.height != ui::View::noIntrinsicMetric) return own;
    constexpr ui::Size none{ui::View::noIntrinsicMetric, ui::View::noIntrinsicMetric};
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        const ui::AttributedString text = labelText(*label);
        // An empty label asks for no room, which differs from having no intrinsic size.
        if (text.string().empty()) return {};
        // A one-line label reports the full width of its text even when less is offered. Other
        // labels wrap at the given width, if there is one, and so grow in height.
        const bool wraps = label->numberOfLines != 1;
        return TextEngine::shared().measure(text, labelLook(*label), wraps ? width : std::nullopt, {});
    }
    if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
        // Without an image there is nothing to derive a size from, so layout alone decides.
        return imageView->image() ? imageSize(imageView->image()) : none;
    }
    if (dynamic_cast<const ui::Button*>(&view) || dynamic_cast<const ui::SegmentedControl*>(&view) ||
        dynamic_cast<const ui::Switch*>(&view) || dynamic_cast<const ui::ActivityIndicatorView*>(&view)) {
        // The size of these controls does not depend on the width offered.
        return naturalSize(view);
    }
    return none;
}

// The first matching type in the chain decides what is drawn, so a type derived from another one
// listed here would have to be tested before it. A view that matches none draws nothing here.
void ViewPainter::drawContent(const ui::View& view, ui::Rect bounds) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        drawLabel(*label, bounds);
    } else if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        // Disabled wins over selected, so a button that is both shows its disabled image, title
        // and colour.
        const auto state = !button->isEnabled() ? ui::ControlState::disabled
                           : button->isSelected() ? ui::ControlState::selected
                                                  : ui::ControlState::normal;
        const ui::Rect inside = bounds.insetBy(button->contentEdgeInsets);
        if (const auto image = button->image(state)) {
            drawImageOrPlaceholder(cairo_, *image, fitted(imageSize(image), inside, ui::ContentMode::center),
                                   button->tintColor());
        }
        // Drawn after the image, so the title ends up on top where they meet.
        if (const auto title = button->title(state)) {
            DrawnReport::report(cairo_, DrawnFrame::Kind::text, *title, inside);
            TextLook look;
            // titleLabel() is not const, hence the cast; just the font is read through it.
            look.font = const_cast<ui::Button*>(button)->titleLabel()->font();
            // A state without a title colour of its own falls back to the tint.
            look.color = button->titleColor(state).value_or(button->tintColor());
            look.align = TextAlign::center;
            drawCentredText(cairo_, ui::AttributedString(*title), look, inside);
        }
    } else if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
        if (const auto image = imageView->image()) {
            drawImageOrPlaceholder(cairo_, *image, fitted(imageSize(image), bounds, imageView->contentMode()),
                                   imageView->tintColor());
        }
    } else if (const auto* control = dynamic_cast<const ui::SegmentedControl*>(&view)) {
        drawSegments(cairo_, *control, bounds);
    } else if (const auto* toggle = dynamic_cast<const ui::Switch*>(&view)) {
        // The track keeps its fixed size in larger bounds, at the left edge and centred
        // vertically.
        const ui::Rect track = placed(kSwitchSize, bounds, 0, 0.5);
        fillRect(cairo_, track, toggle->isOn() ? toggle->onTintColor.value_or(ui::Color::system(ui::SystemColor::green))
                                               : ui::Color::rgb255(233, 233, 234),
                 track.size.height / 2);
        // Leaves 2 points above and below: a track 30 high would get a knob of 26. The same 2
        // points separate the knob from the right end when on and from the left end when off.
        const double knob = track.size.height - 4;
        fillRect(cairo_, {{toggle->isOn() ? track.maxX() - 2 - knob : track.minX() + 2, track.minY() + 2}, {knob, knob}},
                 ui::Color::white(), knob / 2);
    } else if (dynamic_cast<const ui::ActivityIndicatorView*>(&view)) {
        drawActivityIndicator(cairo_, bounds, ui::Color::system(ui::SystemColor::gray));
    } else if (const auto* text = dynamic_cast<const ui::TextView*>(&view)) {
        TextLook look;
        look.font = text->font;
        look.color = text->textColor;
        // Text that does not fit is cut at the inset box, with no ellipsis.
        look.overflow = Overflow::clip;
        TextEngine::shared().draw(cairo_, ui::AttributedString(text->text()), look, bounds.insetBy(text->textContainerInset));
    } else if (const auto* bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
        drawNavigationBar(*bar, bounds);
    } else if (const auto* tabs = dynamic_cast<const ui::TabBar*>(&view)) {
        drawTabBar(*tabs, bounds);
    } else if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) {
        // White stands in when the cell has no background colour. The selection is filled
        // afterwards and so covers either one.
        if (!cell->backgroundColor()) fillRect(cairo_, bounds, ui::Color::white());
        if (cell->isSelected()) fillRect(cairo_, bounds, ui::Color::rgb255(209, 209, 214));
    } else if (const auto* table = dynamic_cast<const ui::TableView*>(&view)) {
        // Only tables of a style other than plain get the grouped background, and a colour set on
        // the table turns it off.
        if (!table->backgroundColor() && table->style() != ui::TableStyle::plain) {
            fillRect(cairo_, bounds, ui::Color::system(ui::SystemColor::groupedBackground));
        }
    }
}

// An empty label is not reported as drawn text. The report gets the label's whole bounds, not the
// smaller box the text fills.
void ViewPainter::drawLabel(const ui::Label& label, ui::Rect bounds) {
    const ui::AttributedString text = labelText(label);
    if (!text.string().empty()) DrawnReport::report(cairo_, DrawnFrame::Kind::text, text.string(), bounds);
    drawCentredText(cairo_, text, labelLook(label), bounds);
}

// Gathers what the bar shows into one BarContent and paints it at the end. The order matters: the
// controller's own title, items and back button come first, because a navigation stack inside the
// screen may then replace or extend them.
void ViewPainter::drawNavigationBar(const ui::NavigationBar& bar, ui::Rect bounds) {
    BarContent content;
    content.tint = bar.tintColor();
    if (const auto& appearance = bar.standardAppearance) {
        content.transparent = appearance->background == ui::NavigationBarAppearance::Background::transparent;
        content.background = appearance->backgroundColor;
    }
    if (!content.transparent) {
        // The bar's colour reaches up under the status bar.
        const double above = bar.window() ? bar.convert(ui::Point{}, nullptr).y : 0;
        // A bar whose top is 47 points down the window gets a strip from -47 to 0 in its own
        // coordinates. Outside a window the strip has no height.
        fillRect(cairo_, {{0, -above}, {bounds.size.width, above}}, content.background.value_or(barColor()));
    }
    ElementPainter painter(cairo_, scale_);
    // The bar does not know its controller, so it is looked up. A bar without a navigation
    // controller, or one with an empty stack, is painted with just its colours.
    const auto found = controllers_.find(&bar);
    const auto* navigation = found == controllers_.end() ? nullptr
                                                         : dynamic_cast<const ui::NavigationController*>(found->second);
    const auto top = navigation ? navigation->topViewController() : nullptr;
    if (!top) {
        painter.drawBar(content, bounds);
        return;
    }
    // navigationItem() only hands out the controller's own item; nothing is changed through it.
    const ui::NavigationItem& item = const_cast<ui::ViewController&>(*top).navigationItem();
    content.title = item.title ? item.title : top->displayedTitle();
    // Only bars listed in the map get a large title font.
    if (const auto large = largeTitles_.find(&bar); large != largeTitles_.end()) content.largeTitleFont = large->second;
    // A hosting controller's toolbar items are mirrored at the end of each side: they are drawn from the tree.
    std::vector<const declarative::ToolbarItem*> mirroredLeft, mirroredRight;
    const auto host = barHosts_.find(&bar);
    // Both conditions are needed: the tree to read from, and a top controller that really is a
    // hosting one. Otherwise the mirrored lists stay empty and the bar button items are drawn as
    // they are.
    if (host != barHosts_.end() && dynamic_cast<const declarative::HostingController*>(top.get())) {
        for (const auto* each : ElementPainter::outerToolbar(host->second->host().tree())) {
            (each->placement == declarative::ToolbarItem::Placement::navigationBarLeading ? mirroredLeft : mirroredRight)
                .push_back(each);
        }
    }
    const auto side = [](const std::vector<std::shared_ptr<ui::BarButtonItem>>& items,
                         const std::vector<const declarative::ToolbarItem*>& mirrored, std::vector<BarItem>& into) {
        // The mirrored copies are the last items, so they are left out and drawn from the tree
        // instead: 3 items with 1 mirrored leave 2 of the controller's own. With fewer items than
        // mirrored ones the copies cannot be there yet, so all the items are drawn and the tree's
        // are ignored.
        const size_t own = items.size() >= mirrored.size() ? items.size() - mirrored.size() : items.size();
        for (size_t index = 0; index < own; ++index) into.push_back(barItem(*items[index]));
        if (own == items.size()) return;
        for (const auto* each : mirrored) into.push_back(BarItem::of(each->content));
    };
    side(item.leftBarButtonItems, mirroredLeft, content.leading);
    side(item.rightBarButtonItems, mirroredRight, content.trailing);
    // The navigation controller cannot be null here, since a top controller was found through it.
    const auto& stack = navigation->viewControllers();
    // A back button needs a screen below, and gives way when the item hides it or has left items
    // of its own.
    if (stack.size() > 1 && !item.hidesBackButton && item.leftBarButtonItems.empty()) {
        const auto& below = stack[stack.size() - 2];
        const auto& belowItem = const_cast<ui::ViewController&>(*below).navigationItem();
        // The button is named after the screen it leads to, by the same rule as the title above,
        // with "Back" when that gives nothing.
        content.back = belowItem.title ? belowItem.title : below->displayedTitle();
        if (!content.back || content.back->empty()) content.back = "Back";
    }
    // A navigation stack inside the screen shows its top screen's chrome in this bar.
    for (const declarative::HostingView* hosting : barReplacingHosts_) {
        // Hosts that belong to screens other than the top one must not change this bar.
        if (!hosting->isDescendant(*top->view())) continue;
        // The stack is dereferenced without a test, so barReplacingHosts_ may hold only views
        // whose tree contains a navigation stack.
        const StackChrome chrome = ElementPainter::chromeOf(*ElementPainter::firstNavigationStack(hosting->host().tree()));
        const BarContent inner = ElementPainter::barContent(chrome);
        if (inner.title) content.title = inner.title;
        // With more than one screen on the inner stack, its back button and trailing items take
        // over the bar and the outer items go. On its first screen, its items are added after the
        // outer ones and the outer back button stays.
        if (chrome.depth > 1) {
            content.back = inner.back;
            content.leading.clear();
            content.trailing = inner.trailing;
        } else {
            content.leading.insert(content.leading.end(), inner.leading.begin(), inner.leading.end());
            content.trailing.insert(content.trailing.end(), inner.trailing.begin(), inner.trailing.end());
        }
        // The first host found inside the top screen decides; later ones are not looked at.
        break;
    }
    painter.drawBar(content, bounds);
}

void ViewPainter::drawTabBar(const ui::TabBar& bar, ui::Rect bounds) {
    // The distance from the bar's bottom to the window's: a bar ending at 810 in a window 844 high
    // gives 34, so its colour reaches down to the edge. It is zero for a bar that ends below the
    // window.
    const double below = window_ ? std::max(window_->bounds().size.height - bar.convert(ui::Point{0, bounds.size.height}, nullptr).y, 0.0) : 0;
    fillRect(cairo_, {{}, {bounds.size.width, bounds.size.height + below}}, bar.barTintColor.value_or(barColor()));
    // One divided by the scale makes the line a single pixel thick: a third of a point at scale 3.
    fillRect(cairo_, {{}, {bounds.size.width, 1 / scale_}}, separatorColor());
    const auto found = controllers_.find(&bar);
    const auto* tabs = found == controllers_.end() ? nullptr : dynamic_cast<const ui::TabBarController*>(found->second);
    // The background and its line are already drawn, so a bar without a controller or tabs still
    // shows as an empty bar.
    if (!tabs || tabs->viewControllers().empty()) return;
    // Tabs share the width equally: 5 tabs in 390 points get 78 each.
    const double width = bounds.size.width / double(tabs->viewControllers().size());
    for (size_t index = 0; index < tabs->viewControllers().size(); ++index) {
        const ui::TabBarItem& item = tabs->viewControllers()[index]->tabBarItem();
        const bool selected = index == tabs->selectedIndex();
        const ui::Color color = selected ? bar.tintColor() : bar.unselectedItemTintColor.value_or(ui::Color::system(ui::SystemColor::gray));
        const ui::Rect slot{{width * double(index), 0}, {width, bounds.size.height}};
        // A selected tab without a selected image keeps its normal one.
        const auto image = selected && item.selectedImage ? item.selectedImage : item.image;
        // The icon takes 4 to 28 from the bar's top, which leaves the title its place from 30 to
        // 44.
        const ui::Rect icon = placed({kTabIconSide, kTabIconSide}, {{slot.origin.x, 4}, {width, kTabIconSide}}, 0.5, 0);
        // A tab bar shows its items' images as templates in the item's colour unless they ask for their own.
        if (image) {
            // Just the automatic mode is changed. An image that asks for its original colours, or
            // already for a template, passes through as it is.
            const auto shown = image->renderingMode() == ui::RenderingMode::automatic
                                   ? image->withRenderingMode(ui::RenderingMode::alwaysTemplate)
                                   : *image;
            if (!drawImage(cairo_, shown, icon, color)) drawPlaceholder(cairo_, icon, "the tab image \"" + image->name() + "\"");
        }
        TextLook look;
        look.font = ui::Font::system(10, ui::FontWeight::medium);
        look.color = color;
        look.align = TextAlign::center;
        if (item.title) drawCentredText(cairo_, ui::AttributedString(*item.title), look, {{slot.origin.x, 30}, {width, 14}});
        if (item.badgeValue) {
            // Overlaps the icon's right edge by 6 points and rises 2 above it: in a 78 point slot
            // at the left the icon ends at 51 and the badge spans 45 to 63. The radius of 9 makes
            // the square a circle, which does not grow with a longer value.
            const ui::Rect badge{{icon.maxX() - 6, icon.minY() - 2}, {18, 18}};
            fillRect(cairo_, badge, ui::Color::system(ui::SystemColor::red), 9);
            TextLook badgeLook;
            badgeLook.font = ui::Font::system(11);
            badgeLook.color = ui::Color::white();
            badgeLook.align = TextAlign::center;
            drawCentredText(cairo_, ui::AttributedString(*item.badgeValue), badgeLook, badge);
        }
    }
}

// The titles have no views of their own, so their places are worked out from the rows.
void ViewPainter::drawTableTitles(const ui::TableView& table, ui::Rect bounds) {
    TextLook look;
    look.font = ui::Font::style(ui::TextStyle::footnote);
    look.color = ui::Color::system(ui::SystemColor::secondaryLabel);
    for (int section = 0; section < table.numberOfSections(); ++section) {
        const auto title = table.headerTitle(section);
        // The title is placed from the section's first row, so a section without rows has nothing
        // to hang it on and is skipped.
        if (!title || table.numberOfRows(section) == 0) continue;
        const ui::Rect first = table.rectForRow({section, 0});
        // The title's box ends where the first row starts: a row at 100 with a header height of 28
        // puts it at 72. The inset is taken off on both sides, so 390 points leave 358 for the
        // text.
        const ui::Rect header{{first.origin.x + kSectionTitleInset, first.origin.y - table.sectionHeaderHeight},
                              {bounds.size.width - 2 * kSectionTitleInset, table.sectionHeaderHeight}};
        std::string upper = *title;
        // Works byte by byte. The parameter is an unsigned char because toupper is undefined for
        // negative values, which the bytes of non-ASCII letters can be as plain char.
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        drawCentredText(cairo_, ui::AttributedString(upper), look, header);
    }
}

}  // namespace platform::render::internal
