// The adapter of "rvl/button" nodes: a QuorvaneButton of the view model made, when the adapter is made, from
// the node's name, all its properties and the context (whose properties must hold the page's button handler).
//
// Thread safety: made and rendered on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT RVLButton final : public platform::declarative::Component {
public:
    // Throws QuorvaneButtonError(missingRequiredProperty) as QuorvaneButtonViewModel does; the view provider
    // then renders nothing for the node and logs nothing.
    RVLButton(kestrimo::UVMView model, ComponentContext context);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext context;
    const std::shared_ptr<QuorvaneButtonViewModel> viewModel;
};

}  // namespace ravensel
