#include "Ravensel/RVLComponents/RVLRecordRow.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Utilities/NodeProperties.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Record.h"

namespace ravensel {

namespace d = platform::declarative;

namespace {

void navigate(const std::optional<RecordRepresentation>& record, const std::shared_ptr<tessaline::PlatformAPI>& api) {
    if (!record || record->recordId().empty()) return;
    const tessaline::Record destination(record->recordId(), record->objectType(), std::nullopt, {});
    if (!api || !api->navigation()) return;
    api->navigation()->go(destination);
}

}  // namespace

d::Element RVLRecordRow::body(d::BuildContext&) const {
    if (!context.record) return d::empty();
    return d::component<QuorvaneRecordRow>(
        booleanProperty(model.properties, "displayIcon").value_or(true), *context.record, std::nullopt, [record = context.record, api = context.platformAPI] { navigate(record, api); },
        [this](double height) { setRowHeight(height); });
}

void RVLRecordRow::navigateToDestination() const { navigate(context.record, context.platformAPI); }

void RVLRecordRow::setRowHeight(double height) const {
    if (context.viewModel) context.viewModel->setRowHeight(height);
}

}  // namespace ravensel
