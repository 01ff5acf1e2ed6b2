// The adapter of "rvl/layout" nodes: a row or a column of the node's children (QuorvaneLayout), each drawn
// through UVMMap with the layout's own context, in document order. A node without a component list renders
// nothing; an empty list gives an empty arrangement.
//
// Properties: "direction" (exactly "column" gives a column; anything else, and absence, a row).
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/QuorvaneLayout.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT RVLLayout : public platform::declarative::Component {
public:
    RVLLayout(kestrimo::UVMView model, ComponentContext context)
        : model(std::move(model)), context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // Column for exactly "column" (letter case included), row otherwise.
    static QVLayout stringToQVLayout(const std::optional<std::string>& direction);

    const kestrimo::UVMView model;
    const ComponentContext context;
};

}  // namespace ravensel
