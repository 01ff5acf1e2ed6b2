#include "Ravensel/BaseComponents/QuorvaneActionList.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Ravensel/BaseComponents/QuorvaneActionRow.h"
#include "Ravensel/Extensions/Palette.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

QuorvaneActionList::QuorvaneActionList(std::string title, std::vector<RecordRepresentation> records,
                                       std::function<void(const std::string&)> tapAction)
    : title(std::move(title)), records(std::move(records)), tapAction(std::move(tapAction)) {}

d::Element QuorvaneActionList::listHeader() const {
    auto titleText = d::text(title)
                         .font(ui::Font::system(16, ui::FontWeight::semibold))
                         .padding(ui::Edges::top, 10)
                         .textCase(std::nullopt)
                         .foregroundColor(ColorPalette::gray11());
    auto titleRow = d::hstack(d::StackSpec{d::Alignment::bottom, std::nullopt}, d::spacer(), std::move(titleText),
                              d::spacer())
                        .frame({.height = 34, .alignment = d::Alignment::center});
    return d::vstack(d::StackSpec{d::Alignment::center, std::nullopt}, d::spacer(), std::move(titleRow), d::divider())
        .listRowInsets(ui::EdgeInsets{})
        .background(ColorPalette::gray2(), ui::Edges::all);
}

d::Element QuorvaneActionList::actionRow(const RecordRepresentation& record, bool isLast) const {
    auto tapped = [tap = tapAction, objectType = record.objectType()] {
        if (tap) tap(objectType);
    };
    return d::button(std::move(tapped), d::component<QuorvaneActionRow>(record))
        .contentShape(d::rectangle())
        .accessibilityIdentifier("action_item")
        .listRowInsets(ui::EdgeInsets{})
        .listRowSeparator(isLast ? d::Visibility::hidden : d::Visibility::automatic, d::VerticalEdges::bottom)
        .listRowBackground(d::rectangle().fill(ui::Color::white()));
}

std::vector<d::Element> QuorvaneActionList::actionRows(std::size_t size) const {
    return d::forEachIndex(size, [&](std::size_t index) { return actionRow(records[index], index + 1 == size); });
}

d::Element QuorvaneActionList::body(d::BuildContext&) const {
    return d::list(d::section(listHeader(), actionRows(records.size())))
        .background(ui::Color::white(), ui::Edges::all)
        .scrollContentBackground(d::Visibility::hidden)
        .defaultMinListRowHeight(52)
        .listStyle(d::ListStyle::grouped)
        .accessibilityIdentifier("more_action_list");
}

}  // namespace ravensel
