// A view provider: builds the view of layout nodes whose component type it handles. The view-provider
// registry (ViewProviderService) asks its providers in turn; plugins and the host add their own.
//
// Thread safety: the registry asks providers on the thread that builds views (the main thread), outside
// its lock; an implementation keeps whatever state it has to itself.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Element.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <string>

namespace ravensel {

class RAVENSEL_EXPORT RVLViewProvider {
public:
    virtual ~RVLViewProvider() = default;

    // Whether the provider builds views for the component type `definition`.
    virtual bool canHandle(const std::string& definition) const = 0;

    // The view of one node. REQUIRES: canHandle(model.definition).
    virtual platform::declarative::Element getView(const kestrimo::UVMView& model,
                                                   const ComponentContext& componentContext) const = 0;
};

}  // namespace ravensel
