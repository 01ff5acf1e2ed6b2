// Renders the child nodes of one layout node, one UVMMap each, in document order, each identified by the
// child's id and given the same context. The children are not wrapped into a stack: whatever contains the
// mapper lays them out. A node without a component list renders nothing.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT UVMMapper : public platform::declarative::Component {
public:
    UVMMapper(kestrimo::UVMView model, ComponentContext componentContext)
        : model(std::move(model)), componentContext(std::move(componentContext)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext componentContext;
};

// One UVMMap per node of `children`, in order, each identified by its node's id (the rows of a mapper,
// a container's stack or a layout's arrangement).
RAVENSEL_EXPORT std::vector<platform::declarative::Element> mapNodes(const std::vector<kestrimo::UVMView>& children,
                                                                     const ComponentContext& context);

}  // namespace ravensel
