/*
 * Expands a node's optional child list into a group of components.
 */
#include "Ravensel/Mapper/UVMMapper.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Mapper/UVMMap.h"

namespace ravensel {

namespace d = platform::declarative;

std::vector<d::Element> mapNodes(const std::vector<kestrimo::UVMView>& children, const ComponentContext& context) {
    return d::forEach(
        children, [](const kestrimo::UVMView& child) { return child.id.uuidString(); },
        [&](const kestrimo::UVMView& child) { return d::component<UVMMap>(child, context); });
}

d::Element UVMMapper::body(d::BuildContext&) const {
    // The list is optional, so it is tested before the dereference below. A present but empty list
    // still goes on to mapNodes and group.
    if (!model.regions.components) return d::Element();
    return d::group(mapNodes(model.regions.components->components, componentContext));
}

}  // namespace ravensel
