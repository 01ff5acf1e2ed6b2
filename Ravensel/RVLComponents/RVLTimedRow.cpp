/*
 * Draws one timed record, with the row's tap closure and `navigateToDestination` both ending in
 * `openRecord`.
 */
#include "Ravensel/RVLComponents/RVLTimedRow.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneTimedRow.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/RVLComponents/RecordNavigation.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLTimedRow::body(d::BuildContext&) const {
    // Checked first because the record is dereferenced below.
    if (!context.record) return d::empty();
    return d::component<QuorvaneTimedRow>(
        *context.record, [record = context.record, api = context.platformAPI] { openRecord(record, api); },
        [this](double height) { setRowHeight(height); });
}

void RVLTimedRow::navigateToDestination() const { openRecord(context.record, context.platformAPI); }

void RVLTimedRow::setRowHeight(double height) const {
    // Unlike RVLSearchRow, this row is drawn without a view model too; the reported height is then
    // dropped.
    if (context.viewModel) context.viewModel->setRowHeight(height);
}

}  // namespace ravensel
