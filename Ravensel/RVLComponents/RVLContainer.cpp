/*
 * Renders a node's children as a scrolling, padded stack over a background colour. body maps the
 * children with mapNodes and takes the gap and the colour from the node's properties through
 * spacing and getBackgroundColor.
 */
#include "Ravensel/RVLComponents/RVLContainer.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Mapper/UVMMapper.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

ui::Color backgroundColorProperty(const kestrimo::FreeJSONObject& properties, const std::string& key) {
    const auto found = properties.find(key);
    // A null pointer stands for both an absent property and one that is not text, so both take the
    // white default.
    const auto* text = found == properties.end() ? nullptr : found->second.stringValue();
    return colorFromHex(text ? *text : "#FFFFFF");
}

double RVLContainer::spacing() const {
    const auto found = model.properties.find("spacing");
    if (found == model.properties.end()) return 16;
    const auto points = found->second.intValue();
    return points ? static_cast<double>(*points) : 16;
}

ui::Color RVLContainer::getBackgroundColor() const { return backgroundColorProperty(model.properties); }

d::Element RVLContainer::body(d::BuildContext&) const {
    if (!model.regions.components) return d::Element();
    auto stack = d::vstack(d::StackSpec{d::Alignment::leading, spacing()},
                           mapNodes(model.regions.components->components, context))
                     .padding(16);
    // The 16 point padding sits inside the scroll view and scrolls with the children, while the
    // background belongs to the scroll view and stays put.
    return d::scrollView(d::ScrollSpec{ui::Axis::vertical, true}, std::move(stack))
        .accessibilityIdentifier("UVMContainer")
        .background(getBackgroundColor(), ui::Edges::all);
}

}  // namespace ravensel
