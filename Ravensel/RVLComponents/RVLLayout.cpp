/*
 * Arranges a node's children in a row or a column: body reads "direction", lets stringToQVLayout
 * choose, and passes the mapped children to QuorvaneLayout.
 */
#include "Ravensel/RVLComponents/RVLLayout.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Mapper/UVMMapper.h"

namespace ravensel {

namespace d = platform::declarative;

QVLayout RVLLayout::stringToQVLayout(const std::optional<std::string>& direction) {
    // An empty optional never equals "column", so an absent or non-text direction falls through to
    // row.
    return direction == "column" ? QVLayout::column : QVLayout::row;
}

d::Element RVLLayout::body(d::BuildContext&) const {
    if (!model.regions.components) return d::Element();
    const auto found = model.properties.find("direction");
    const auto* text = found == model.properties.end() ? nullptr : found->second.stringValue();
    const auto direction = stringToQVLayout(text ? std::optional<std::string>(*text) : std::nullopt);
    return d::component<QuorvaneLayout>(direction, mapNodes(model.regions.components->components, context));
}

}  // namespace ravensel
