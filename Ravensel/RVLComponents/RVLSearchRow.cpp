/*
 * Draws one search result and handles its tap. The constructor is private and `make` refuses a
 * failed cast, so the other methods use `viewModel` without a null check. The tap closure and
 * `navigateToDestination` share one helper.
 */
#include "Ravensel/RVLComponents/RVLSearchRow.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/Utilities/NodeProperties.h"
#include "Ravensel/RVLComponents/RecordNavigation.h"

namespace ravensel {

namespace d = platform::declarative;

namespace {

// Tells the view model, then opens the record's page; nothing for a missing record or record id.
void openResult(const std::optional<RecordRepresentation>& record, const std::shared_ptr<tessaline::PlatformAPI>& api,
                QuorvaneSearchListViewModel& viewModel) {
    // Without a record id neither step runs, so the view model is not told of a tap that opens no
    // page.
    if (!record || record->recordId().empty()) return;
    viewModel.onSearchResultTapped(*record);
    openRecord(record, api);
}

}  // namespace

std::shared_ptr<const RVLSearchRow> RVLSearchRow::make(kestrimo::UVMView model, ComponentContext context) {
    // The cast must read `context.viewModel` before `context` is moved from below.
    auto viewModel = std::dynamic_pointer_cast<QuorvaneSearchListViewModel>(context.viewModel);
    if (!viewModel) return nullptr;
    // `std::make_shared` cannot reach the private constructor, hence the plain `new`.
    return std::shared_ptr<const RVLSearchRow>(new RVLSearchRow(std::move(model), std::move(context), viewModel));
}

d::Element RVLSearchRow::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel);
    // The check guards the dereference of the record in the next statement.
    if (!context.record) return d::empty();
    return d::component<QuorvaneRecordRow>(
        booleanProperty(model.properties, "displayIcon").value_or(true), *context.record, viewModel->searchTerm(),
        [record = context.record, api = context.platformAPI, vm = viewModel] { openResult(record, api, *vm); },
        [this](double height) { setRowHeight(height); });
}

void RVLSearchRow::navigateToDestination() const { openResult(context.record, context.platformAPI, *viewModel); }

void RVLSearchRow::setRowHeight(double height) const { viewModel->setRowHeight(height); }

}  // namespace ravensel
