// The adapter of "rvl/container" nodes: a scrolling page body. A vertical scroll view (indicators shown,
// identifier "UVMContainer") over the background colour, which fills under the safe areas; inside it a
// leading-aligned vertical stack, 16 points from every edge, with one UVMMap per child node in document
// order, each given the container's own context. A node without a component list renders nothing; an empty
// list gives the scroll view with an empty stack.
//
// Properties: "spacing" (integer points between children, default 16; any other kind counts as absent),
// "backgroundColor" (hexadecimal text, default "#FFFFFF").
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLContainer : public platform::declarative::Component {
public:
    RVLContainer(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The "spacing" property when it is an integer, else 16.
    double spacing() const;
    platform::ui::Color getBackgroundColor() const;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

// colorFromHex of the text under `key`, or of "#FFFFFF" when the property is absent or not text.
RAVENSEL_EXPORT platform::ui::Color backgroundColorProperty(const kestrimo::FreeJSONObject& properties,
                                                            const std::string& key = "backgroundColor");

}  // namespace ravensel
