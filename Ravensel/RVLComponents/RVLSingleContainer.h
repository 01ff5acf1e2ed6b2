// The adapter of "rvl/singleContainer" nodes: a full-screen host for exactly one child (the body of
// generated "view all" pages). It renders the first child node only, through UVMMap, with a context that
// tells the child it is shown full screen; 16 points in from the leading, trailing and top edges, over the
// background colour, which fills under the safe areas. No scroll view: scrolling is the child's. A node
// without children (no component list, or an empty one) renders nothing.
//
// Properties: "backgroundColor" (hexadecimal text, default "#FFFFFF").
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLSingleContainer : public platform::declarative::Component {
public:
    RVLSingleContainer(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    platform::ui::Color getBackgroundColor() const;
    // The child's context: the record, data provider, platform API and list view model of `context`; its
    // properties (or none) with "fullscreen" set to true; no bundle id, no transaction id, and the initial
    // load as loading context (a child of a single container always loads as on first load).
    ComponentContext setFullScreenProperty() const;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
