#include "Ravensel/RVLComponents/RVLSearchList.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneSearchList.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLSearchList::body(d::BuildContext&) const {
    const auto rowView = std::make_shared<const kestrimo::UVMView>(getRowView());
    const bool displayIcon = booleanProperty(rowView->properties, "displayIcon").value_or(true);
    return d::component<QuorvaneSearchList>(
        viewModel, integerProperty(model.properties, "size"), textProperty(model.properties, "title"), displayIcon,
        [self = std::make_shared<const RVLSearchList>(*this), rowView](const RecordRepresentation& record) {
            return d::component<UVMMap>(*rowView, self->setupAPI(record));
        });
}

kestrimo::UVMView RVLSearchList::getRowView() const {
    const auto& children = model.regions.components;
    if (children && !children->components.empty()) return children->components.front();
    return kestrimo::UVMView("rvl/searchRow", "", {}, kestrimo::UVMRegions(std::nullopt));
}

ComponentContext RVLSearchList::setupAPI(const RecordRepresentation& rowData) const {
    return ComponentContext(rowData, context.dataProvider, context.platformAPI, viewModel, context.bundleId,
                            kestrimo::FreeJSONObject{}, std::nullopt, context.transactionId());
}

}  // namespace ravensel
