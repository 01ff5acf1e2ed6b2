/*
 * Draws one record as a row and connects its two callbacks: a tap goes to openRecord, and the
 * measured height goes to the list's view model.
 */
#include "Ravensel/RVLComponents/RVLRecordRow.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/RVLComponents/RecordNavigation.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLRecordRow::body(d::BuildContext&) const {
    if (!context.record) return d::empty();
    // The tap handler holds its own copies of the record and the API. The height handler goes
    // through this, so it needs the row to be alive.
    return d::component<QuorvaneRecordRow>(
        booleanProperty(model.properties, "displayIcon").value_or(true), *context.record, std::nullopt,
        [record = context.record, api = context.platformAPI] { openRecord(record, api); },
        [this](double height) { setRowHeight(height); });
}

bool RVLRecordRow::hasSameInputs(const d::Component& previous) const {
    // The cast is unchecked: the caller must pass another RVLRecordRow.
    const auto& other = static_cast<const RVLRecordRow&>(previous);
    return UVMMap::sameNode(model, other.model) && context == other.context;
}

void RVLRecordRow::navigateToDestination() const { openRecord(context.record, context.platformAPI); }

void RVLRecordRow::setRowHeight(double height) const {
    if (context.viewModel) context.viewModel->setRowHeight(height);
}

}  // namespace ravensel
