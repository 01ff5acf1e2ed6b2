// The controls of ElementPainter: buttons, links and menus (their label in the tint), toggles, pickers,
// progress views, text fields, and sections and disclosure groups outside lists.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Render/Internal/Drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

// The gap separates a label from the switch-sized space at the trailing edge. kFieldPadding is
// used twice, in the field's measured height and in the inset of its drawn text, and the two must
// agree.
constexpr double kTrailingGap = 8;
constexpr double kProgressHeight = 4;
constexpr double kFieldPadding = 7;


// These kinds consist of their first child alone, drawn with the values from buttonLabel.
// measureControl and drawControl test for them before their switches, so they never reach the
// default branches there.
bool isLabelled(d::ElementKind kind) {
    return kind == d::ElementKind::button || kind == d::ElementKind::navigationLink || kind == d::ElementKind::menu;
}

// The track is a pill and the knob a circle inset by 2 points. At 51 by 31 the knob is 27 across
// and starts 2 points from the left edge when off, or 51 - 2 - 27 = 22 points from it when on.
void drawSwitch(cairo_t* cairo, ui::Rect rect, bool on, const ui::Color& onColor) {
    fillRect(cairo, rect, on ? onColor : ui::Color::rgb255(233, 233, 234), rect.size.height / 2);
    const double knob = rect.size.height - 4;
    const double x = on ? rect.maxX() - 2 - knob : rect.minX() + 2;
    fillRect(cairo, {{x, rect.minY() + 2}, {knob, knob}}, ui::Color::white(), knob / 2);
}

}  // namespace

// A destructive button is red even if a foreground was set explicitly. Otherwise the label takes
// the tint, unless plain buttons or an explicit foreground are inherited, in which case the colour
// stays. The role is read only after the kind check, since links and menus share this method. The
// change is made on a copy, so it reaches the label only.
Inherited ElementPainter::buttonLabel(const d::Element& button, const Inherited& inherited) const {
    Inherited label = inherited;
    if (button.kind() == d::ElementKind::button && button.spec<d::ButtonSpec>().role == d::ButtonRole::destructive) {
        label.foreground = ui::Color::system(ui::SystemColor::red);
    } else if (!inherited.plainButtons && !inherited.foregroundSet) {
        label.foreground = inherited.tint;
    }
    return label;
}

ui::Size ElementPainter::measureControl(const d::Element& element, const Inherited& inherited, Proposal proposal) {
    const auto& children = element.children();
    if (isLabelled(element.kind())) {
        return children.empty() ? ui::Size{} : measure(children.front(), buttonLabel(element, inherited), proposal);
    }
    switch (element.kind()) {
        case d::ElementKind::toggle:
        case d::ElementKind::picker: {
            // The control fills the offered width, and the label gets what the switch and gap
            // leave over, never below zero. An offer of 200 leaves 200 - 51 - 8 = 141 for the
            // label; if that comes back 90 wide the result is still 200. The height is at least
            // the switch's 31.
            const double width = lengthOr(proposal.width, 0);
            const ui::Size label = children.empty() ? ui::Size{}
                                                    : measure(children.front(), inherited,
                                                              {std::max(width - kSwitchSize.width - kTrailingGap, 0.0),
                                                               proposal.height});
            return {std::max(width, label.width + kSwitchSize.width + kTrailingGap),
                    std::max(label.height, kSwitchSize.height)};
        }
        case d::ElementKind::progressView: {
            // Without a fraction the control is a spinner of fixed size and ignores the proposal.
            // With one it is a bar that stretches in width only.
            if (!element.spec<d::ProgressSpec>().fraction) return {kSpinnerSide, kSpinnerSide};
            return {lengthOr(proposal.width, 100), kProgressHeight};
        }
        case d::ElementKind::textField: {
            // Measuring a sample letter gives the line height of the current look, so the field's
            // height does not depend on its contents. For a 20-point line a single-line field is
            // 20 + 2 * 7 = 34 high, and a multiline one with no height offered is 80.
            const double line = TextEngine::shared().measure(ui::AttributedString("X"), textLook(inherited), {}, {}).height;
            const bool multiline = element.spec<d::TextFieldSpec>().multiline;
            return {lengthOr(proposal.width, 100), multiline ? lengthOr(proposal.height, line * 4) : line + 2 * kFieldPadding};
        }
        default: {  // sections and disclosure groups outside lists: their parts one under the other
            ui::Size size;
            for (const d::Element* child : laidOutChildren(element)) {
                // Children get the full width but no height, so each answers with its ideal
                // height. Parts of 100 by 20 and 60 by 30 add up to 100 by 50. drawControl repeats
                // this proposal to place them.
                const ui::Size each = measure(*child, inherited, {proposal.width, std::nullopt});
                size = {std::max(size.width, each.width), size.height + each.height};
            }
            return size;
        }
    }
}

void ElementPainter::drawControl(const d::Element& element, const Inherited& inherited, ui::Rect rect) {
    const auto& children = element.children();
    if (isLabelled(element.kind())) {
        if (!children.empty()) draw(children.front(), buttonLabel(element, inherited), rect);
        return;
    }
    switch (element.kind()) {
        case d::ElementKind::toggle: {
            // The switch sits at the trailing edge, centred vertically: in a 200 by 44 rect it
            // starts at x 149 and y 6.5.
            const ui::Rect knob = placed(kSwitchSize, rect, 1, 0.5);
            if (!children.empty()) {
                // The label is offered the same remaining width as in measureControl, so its text
                // wraps the same way when drawn as when measured.
                const ui::Size label = measure(children.front(), inherited,
                                               {std::max(rect.size.width - kSwitchSize.width - kTrailingGap, 0.0),
                                                rect.size.height});
                draw(children.front(), inherited, placed(label, rect, 0, 0.5));
            }
            drawSwitch(cairo_, knob, element.spec<d::ToggleSpec>().isOn.get(), ui::Color::system(ui::SystemColor::green));
            return;
        }
        case d::ElementKind::picker: {
            const auto& picker = element.spec<d::PickerSpec>();
            // Tags and children run in parallel: the tag at index 2 belongs to the third child. If
            // no tag matches the selection, or its index lies past the last child, only the title
            // is drawn.
            const auto selected = std::find(picker.tags.begin(), picker.tags.end(), picker.selection.get());
            TextLook look = textLook(inherited);
            look.color = ui::Color::system(ui::SystemColor::secondaryLabel);
            const ui::AttributedString title(picker.title);
            const ui::Size titleSize = TextEngine::shared().measure(title, textLook(inherited), {}, {});
            TextEngine::shared().draw(cairo_, title, textLook(inherited), placed(titleSize, rect, 0, 0.5));
            if (selected != picker.tags.end() && size_t(selected - picker.tags.begin()) < children.size()) {
                const d::Element& option = children[size_t(selected - picker.tags.begin())];
                Inherited shown = inherited;
                shown.foreground = look.color;
                // The chosen option is offered at most half the row, 150 points of a 300-point
                // one, and is then set against the trailing edge opposite the title.
                const ui::Size size = measure(option, shown, {rect.size.width / 2, rect.size.height});
                draw(option, shown, placed(size, rect, 1, 0.5));
            }
            return;
        }
        case d::ElementKind::progressView: {
            const auto fraction = element.spec<d::ProgressSpec>().fraction;
            if (!fraction) {
                drawActivityIndicator(cairo_, rect, ui::Color::system(ui::SystemColor::gray));
                return;
            }
            fillRect(cairo_, rect, ui::Color::rgb255(229, 229, 234), rect.size.height / 2);
            // The filled part goes over the full track. Clamping keeps it inside: 0.25 of a
            // 200-point bar fills 50 points, and 1.4 fills exactly 200.
            fillRect(cairo_, {rect.origin, {rect.size.width * std::clamp(*fraction, 0.0, 1.0), rect.size.height}},
                     inherited.tint, rect.size.height / 2);
            return;
        }
        case d::ElementKind::textField: {
            const auto& field = element.spec<d::TextFieldSpec>();
            // The bound text is read once, so the colour choice and the text drawn below rest on
            // the same value. An empty value shows the placeholder in the secondary colour.
            const std::string value = field.text.get();
            TextLook look = textLook(inherited);
            if (value.empty()) look.color = ui::Color::system(ui::SystemColor::secondaryLabel);
            const auto* style = element.modifier<d::TextFieldStyleChoice>();
            if (style && style->style == d::TextFieldStyle::roundedBorder) {
                // The background has to come before the border, or it would cover the inner half
                // of the line. Fields without the rounded style get neither.
                fillRect(cairo_, rect, ui::Color::white(), 5);
                strokeRect(cairo_, rect, ui::Color::rgb255(204, 204, 204), 1, 5);
            }
            // This takes back the padding added in measureControl: a 34-point field leaves exactly
            // 20 points for its line.
            const ui::Rect inside = rect.insetBy({kFieldPadding, kFieldPadding, kFieldPadding, kFieldPadding});
            TextEngine::shared().draw(cairo_, ui::AttributedString(value.empty() ? field.placeholder : value), look,
                                      inside);
            return;
        }
        default: {
            // Children are stacked from the top at the left edge, each at the size it answers
            // with. Starting at y 100, parts 20 and 30 high land at 100 and 120.
            double y = rect.origin.y;
            for (const d::Element* child : laidOutChildren(element)) {
                const ui::Size size = measure(*child, inherited, {rect.size.width, std::nullopt});
                draw(*child, inherited, {{rect.origin.x, y}, size});
                y += size.height;
            }
            return;
        }
    }
}

}  // namespace platform::render::internal
