// The adapter of "rvl/conversationText" nodes: a QuorvaneConversationText of the view model the provider
// made from the node's "inputText" and "outputText" (each only when it is text); nothing while both are
// absent.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneConversationTextViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT RVLConversationText final : public platform::declarative::Component {
public:
    RVLConversationText(kestrimo::UVMView model, ComponentContext context,
                        std::shared_ptr<QuorvaneConversationTextViewModel> viewModel)
        : model(std::move(model)), context(std::move(context)), viewModel(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const ComponentContext context;
    const std::shared_ptr<QuorvaneConversationTextViewModel> viewModel;
};

}  // namespace ravensel
