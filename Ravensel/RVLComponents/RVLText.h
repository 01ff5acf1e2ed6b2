// The adapter of "rvl/text" nodes: a QuorvaneText of the node's "text" (required; a "$" token is resolved with
// the context's bundle id as the fallback bundle), "fontSize" (integer points, default 16), "fontWeight"
// ("regular", "semibold" or "bold"; any other text gives regular; default "regular") and "color" (hexadecimal
// text, default "#181818"). A property of another kind counts as absent. Without a text "text" it renders
// nothing.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLText final : public platform::declarative::Component {
public:
    RVLText(kestrimo::UVMView model, ComponentContext context) : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
