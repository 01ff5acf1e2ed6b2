/*
 * Shows a node's first child as a full page. The child's properties are built from the surrounding
 * context, not from this node, whose own properties supply only the background.
 */
#include "Ravensel/RVLComponents/RVLSingleContainer.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/RVLComponents/RVLContainer.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

ui::Color RVLSingleContainer::getBackgroundColor() const { return backgroundColorProperty(model.properties); }

ComponentContext RVLSingleContainer::setFullScreenProperty() const {
    // Works on a copy, so `context` stays as it was; a "fullscreen" value of false already there
    // becomes true in the copy.
    auto properties = context.properties.value_or(kestrimo::FreeJSONObject{});
    properties["fullscreen"] = true;
    return ComponentContext(context.record, context.dataProvider, context.platformAPI, context.viewModel, std::nullopt,
                            std::move(properties));
}

d::Element RVLSingleContainer::body(d::BuildContext&) const {
    const auto& region = model.regions.components;
    // Must come before `front()`, which is undefined on an empty list.
    if (!region || region->components.empty()) return d::Element();
    const auto& child = region->components.front();
    return d::component<UVMMap>(child, setFullScreenProperty())
        .id(child.id.uuidString())
        .padding(ui::Edges::leading | ui::Edges::trailing | ui::Edges::top, 16)
        .background(getBackgroundColor(), ui::Edges::all);
}

}  // namespace ravensel
