/*
 * Draws a horizontal strip of filter buttons with the chosen one in inverted colours. body keeps
 * the choice in view state; a press updates that state and then calls filterAction_. Each button
 * is styled by comparing its filter with the state, and FilterButtonStyle turns the result into
 * colours.
 */
#include "Corvessa/Console/Views/ConsoleLogsFilterView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Transaction.h"

#include <cctype>
#include <memory>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

std::string filterLabel(ConsoleLogFilter filter) {
    // An abbreviation, which raising the first letter alone would not produce.
    if (filter == ConsoleLogFilter::mhc) return "MHC";
    std::string label = rawValue(filter);
    // toupper is defined only for unsigned char values and EOF, so a negative char must be
    // converted first.
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

d::Element FilterButtonStyle::makeBody(const d::ButtonStyleConfiguration& configuration) const {
    // Selected is white on black and unselected is black on white; the outline takes the text
    // colour.
    const ui::Color& ink = isSelected_ ? ui::Color::white() : ui::Color::black();
    const ui::Color& paper = isSelected_ ? ui::Color::black() : ui::Color::white();
    d::StrokeStyle outline{ink, 0.3, d::LineCap::butt, d::LineJoin::miter, 10, {}};
    // The order matters: the clip cuts the background to the rounded shape, and the outline is
    // laid on afterwards so the clip does not cut it. Both shapes use radius 24, which keeps the
    // line on the edge.
    return d::Element(configuration.label)
        .foregroundColor(ink)
        .padding()
        .frame({.maxWidth = d::FrameSpec::infinity, .maxHeight = 30, .alignment = d::Alignment::center})
        .background(paper)
        .clipShape(d::roundedRectangle(24, d::CornerStyle::continuous))
        .overlay(d::roundedRectangle(24, d::CornerStyle::continuous).stroke(std::move(outline)));
}

d::Element ConsoleLogsFilterView::body(d::BuildContext& ctx) const {
    // The constructor's filter is only the starting value; presses change the state, not the
    // member.
    auto selected = ctx.state<ConsoleLogFilter>("selectedFilter", selectedFilter_);
    auto buttons = d::forEach(
        allConsoleLogFilters(), [](ConsoleLogFilter filter) { return rawValue(filter); },
        [&](ConsoleLogFilter filter) {
            // Everything is captured by value, because a press comes after body has returned and
            // its locals are gone.
            auto press = [selected, filter, action = filterAction_] {
                // The state is set before the action runs. Nothing filters out repeats, so
                // pressing the selected button calls the action again.
                d::withAnimation(d::AnimationSpec::spring(0.5, 1.0, 0).atSpeed(1.5), [&] { selected.set(filter); });
                action(filter);
            };
            return d::button(press, d::text(filterLabel(filter)).font(ui::Font::style(ui::TextStyle::subheadline)))
                .buttonStyle(std::make_shared<FilterButtonStyle>(selected.get() == filter));
        });
    return d::scrollView({ui::Axis::horizontal, false}, d::lazyHStack({}, std::move(buttons)))
        .padding(ui::Edges::vertical, 5);
}

}  // namespace corvessa
