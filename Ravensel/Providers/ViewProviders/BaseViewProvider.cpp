/*
 * Turns a layout node into an element by way of a function table: the node's definition text
 * becomes an enumerator, the enumerator an index, and the function in that row builds the
 * component. The table's functions share one signature, so some ignore an argument they have no
 * use for. List nodes go through a component of their own, because their view model has to be held
 * by the build context across rebuilds, while a conversation text gets its view model on the spot.
 */
#include "Ravensel/Providers/ViewProviders/BaseViewProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonError.h"
#include "Ravensel/Providers/ViewProviders/RVLDefinitions.h"
#include "Platform/Declarative/BuildContext.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"
#include "Ravensel/Providers/Parsers/TimedListGraphQLParser.h"
#include "Ravensel/Providers/QueryBuilders/TimedListQueryBuilder.h"
#include "Ravensel/RVLComponents/RVLAction.h"
#include "Ravensel/RVLComponents/RVLButton.h"
#include "Ravensel/RVLComponents/RVLCard.h"
#include "Ravensel/RVLComponents/RVLContainer.h"
#include "Ravensel/RVLComponents/RVLConversationText.h"
#include "Ravensel/RVLComponents/RVLDivider.h"
#include "Ravensel/RVLComponents/RVLLayout.h"
#include "Ravensel/RVLComponents/RVLList.h"
#include "Ravensel/RVLComponents/RVLRecordDisplay.h"
#include "Ravensel/RVLComponents/RVLRecordRow.h"
#include "Ravensel/RVLComponents/RVLSearchBar.h"
#include "Ravensel/RVLComponents/RVLSearchRow.h"
#include "Ravensel/RVLComponents/RVLSingleContainer.h"
#include "Ravensel/RVLComponents/RVLSpacing.h"
#include "Ravensel/RVLComponents/RVLText.h"
#include "Ravensel/RVLComponents/RVLTimedRow.h"
#include "Ravensel/RVLComponents/RVLTimelineEvent.h"
#include "Ravensel/Utilities/NodeProperties.h"

#include <array>

namespace ravensel {

namespace {

namespace d = platform::declarative;
using kestrimo::UVMView;

using Build = d::Element (*)(const UVMView&, const ComponentContext&);

// Gives a component constructed from a node and its context a function of type Build, so that
// adapter<RVLText> can stand in the table as a plain pointer. A component with other constructor
// arguments needs a function of its own, as spacing and divider do.
template <class Adapter>
d::Element adapter(const UVMView& model, const ComponentContext& context) {
    return d::component<Adapter>(model, context);
}

d::Element spacing(const UVMView& model, const ComponentContext&) { return d::component<RVLSpacing>(model); }

d::Element divider(const UVMView&, const ComponentContext&) { return d::component<RVLDivider>(); }

// A button whose view model cannot be made (no "id", no "label", no handler) draws nothing, silently.
d::Element button(const UVMView& model, const ComponentContext& context) {
    // Only the button's own error is turned into an empty element; any other exception passes on
    // to the caller of getView.
    try {
        return d::component<RVLButton>(model, context);
    } catch (const QuorvaneButtonError&) {
        return d::Element();
    }
}

d::Element action(const UVMView& model, const ComponentContext&) { return d::component<RVLAction>(model); }

// A list node: its view model is made once per node id (a newly decoded node gets a new one and a new load),
// so rebuilds of the page keep the list's records.
class ListNode final : public d::Component {
public:
    // Takes its own copies of the node and context, so body does not depend on the references
    // given to list or timedList staying valid.
    ListNode(UVMView model, ComponentContext context, bool timed)
        : model_(std::move(model)), context_(std::move(context)), timed_(timed) {}

    d::Element body(d::BuildContext& ctx) const override {
        // The factory chooses how the list is queried and read. A timed list needs both
        // replacements together: the builder limits and sorts the records by start time, and the
        // parser delivers the raw date-time texts that the timed rows format. The builder gets a
        // copy of the properties and, with no further arguments, uses the system clock and the
        // machine's current zone.
        auto viewModel = ctx.stateObject<QuorvaneListViewModel>(model_.id.uuidString(), [this] {
            if (!timed_) return QuorvaneListViewModel::make(model_, context_);
            return QuorvaneListViewModel::make(model_, context_,
                                               std::make_shared<TimedListQueryBuilder>(model_.properties),
                                               std::make_shared<TimedListGraphQLParser>());
        });
        // The members are copied, not moved, because body is const and may run again for the same
        // component.
        return d::component<RVLList>(model_, context_, std::move(viewModel));
    }

private:
    UVMView model_;
    ComponentContext context_;
    // Tells "rvl/timedList" (true) from "rvl/list" (false), which share this component.
    bool timed_;
};

d::Element list(const UVMView& model, const ComponentContext& context) {
    return d::component<ListNode>(model, context, false);
}

d::Element timedList(const UVMView& model, const ComponentContext& context) {
    return d::component<ListNode>(model, context, true);
}

// A search row outside a search (no search view model in the context) draws nothing.
d::Element searchRow(const UVMView& model, const ComponentContext& context) {
    // The row is made first because it may turn out null; d::component then receives the finished
    // object instead of constructing one.
    auto row = RVLSearchRow::make(model, context);
    return row ? d::component(std::move(row)) : d::Element();
}

// The row is built from the context alone; nothing of the node is passed on.
d::Element timedRow(const UVMView&, const ComponentContext& context) { return d::component<RVLTimedRow>(context); }

// A new view model of the node's texts each time.
d::Element conversationText(const UVMView& model, const ComponentContext& context) {
    auto viewModel = std::make_shared<QuorvaneConversationTextViewModel>(textProperty(model.properties, "inputText"),
                                                                         textProperty(model.properties, "outputText"));
    return d::component<RVLConversationText>(model, context, std::move(viewModel));
}

// One row per RVLDefinitions case, in that order.
constexpr std::array<Build, kRVLDefinitionCount> kTable = {
    adapter<RVLText>,             // text
    adapter<RVLLayout>,           // layout
    action,                       // action
    adapter<RVLCard>,             // card
    divider,                      // divider
    button,                       // button
    list,                         // list
    adapter<RVLRecordRow>,        // recordRow
    adapter<RVLContainer>,        // container
    adapter<RVLSingleContainer>,  // singleContainer
    spacing,                      // spacing
    timedList,                    // timedList
    timedRow,                     // timedRow
    adapter<RVLSearchBar>,        // searchBar
    searchRow,                    // searchRow
    conversationText,             // conversationText
    adapter<RVLTimelineEvent>,    // timelineEvent
    adapter<RVLRecordDisplay>,    // recordDisplay
};

}  // namespace

// Uses the same lookup as getView, so a type accepted here has a row in the table.
bool BaseViewProvider::canHandle(const std::string& definition) const { return rvlDefinition(definition).has_value(); }

d::Element BaseViewProvider::getView(const UVMView& model, const ComponentContext& componentContext) const {
    const auto definition = rvlDefinition(model.definition);
    if (!definition) return d::Element();
    // The index is in range because rvlDefinition returns only positions below the table's size.
    // For example, "rvl/divider" is at position 4, which calls divider in the fifth row. A new
    // type needs an enumerator, a text and a row at the same position, and a higher count; a row
    // left out at the end would still compile and leave a null function pointer here.
    return kTable[static_cast<std::size_t>(*definition)](model, componentContext);
}

}  // namespace ravensel
