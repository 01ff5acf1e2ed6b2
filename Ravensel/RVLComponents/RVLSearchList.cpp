/*
 * Builds a search page whose rows come from a template node. `body` prepares the template with a
 * context that has no record, and the row callback then supplies one record at a time.
 */
#include "Ravensel/RVLComponents/RVLSearchList.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneSearchList.h"
#include "Ravensel/Mapper/RowTemplate.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLSearchList::body(d::BuildContext&) const {
    auto rowTemplate = std::make_shared<const RowTemplate>(getRowView(), rowContext());
    // Read before `rowTemplate` is moved into the closure below, which leaves this pointer null.
    // The flag comes from the row's node, not the list's.
    const bool displayIcon = booleanProperty(rowTemplate->model.properties, "displayIcon").value_or(true);
    return d::component<QuorvaneSearchList>(
        viewModel, integerProperty(model.properties, "size"), textProperty(model.properties, "title"), displayIcon,
        [rowTemplate = std::move(rowTemplate)](const RecordRepresentation& record) { return rowTemplate->row(record); });
}

kestrimo::UVMView RVLSearchList::getRowView() const {
    // A missing component list and an empty one both lead to the default row.
    const auto& children = model.regions.components;
    if (children && !children->components.empty()) return children->components.front();
    return kestrimo::UVMView("rvl/searchRow", "", {}, kestrimo::UVMRegions(std::nullopt));
}

ComponentContext RVLSearchList::rowContext() const {
    // The search view model replaces the one in `context`, because RVLSearchRow::make returns null
    // for a context with another kind.
    return ComponentContext(std::nullopt, context.dataProvider, context.platformAPI, viewModel, context.bundleId,
                            kestrimo::FreeJSONObject{}, std::nullopt, context.transactionId());
}

ComponentContext RVLSearchList::setupAPI(const RecordRepresentation& rowData) const {
    ComponentContext row = rowContext();
    row.record = rowData;
    return row;
}

}  // namespace ravensel
