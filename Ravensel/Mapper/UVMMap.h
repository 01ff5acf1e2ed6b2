// Renders one layout node: asks the view-provider registry ("RVLViewProviderService", 1), found through the
// context's platform API, for the node's view. The page host, containers, cards and hosts render every node
// through it.
//
// Two values have the same inputs when their nodes are the same node (one node's copies: the same id and
// contents) and their contexts are equal; the host then keeps the subtree it built (Host.h, rule 3).
//
// Body, built anew each time:
// - no platform API in the context: the empty view, nothing logged;
// - the registry found and a ViewProviderService: its getView(model, componentContext);
// - otherwise (no service provider, no such service, another class): the error line "No view available "
//   when the platform API has a logger, and the empty view.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace ravensel {

class ViewProviderService;

class RAVENSEL_EXPORT UVMMap : public platform::declarative::Component {
public:
    UVMMap(kestrimo::UVMView model, ComponentContext componentContext)
        : model(std::move(model)), componentContext(std::move(componentContext)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
    bool hasSameInputs(const platform::declarative::Component& previous) const override;

    // The registry the body asks: none without a platform API in `context`, and none, with the error line
    // above, when the registry is missing or of another class.
    static std::shared_ptr<ViewProviderService> registry(const ComponentContext& context);
    // One node and its copies: the same id (drawn when a node is made) and the same contents.
    static bool sameNode(const kestrimo::UVMView& a, const kestrimo::UVMView& b);

    const kestrimo::UVMView model;
    const ComponentContext componentContext;
};

}  // namespace ravensel
