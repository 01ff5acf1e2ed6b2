// A list's row template resolved once: the template node, the context its rows share, and the view
// provider that the registry gives for the node's type now. A row is that provider's view of the node with
// the row's record in the context: what a UVMMap of the node would show, without a UVMMap and its lookup
// for every row. Lists make it when their value is made, so a
// provider registered later serves the rows of the list's next value.
//
// No registry (UVMMap::registry, which logs when it is missing) or no provider for the node's type (the
// registry's "No View found for <definition>" line, once): every row is the empty view.
//
// Thread safety: a value; made and asked for rows on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Element.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace ravensel {

class RVLViewProvider;

class RAVENSEL_EXPORT RowTemplate {
public:
    RowTemplate(kestrimo::UVMView model, ComponentContext context);

    // The row of `record`: the provider's view of the node, with `record` in the shared context.
    platform::declarative::Element row(const RecordRepresentation& record) const;

    // The same node (its id and contents), equal contexts and the same provider.
    bool hasSameInputs(const RowTemplate& other) const;

    const kestrimo::UVMView model;
    const ComponentContext context;

private:
    std::shared_ptr<const RVLViewProvider> provider_;
};

}  // namespace ravensel
