// One exchange of a conversation on a white rounded card: the assistant's answer, and below it the user's
// text behind a quotation glyph (seven blanks keep its first line clear of the glyph). Nothing at all,
// not even the card, while both texts are absent; an empty text counts as present. Rebuilt on each change
// of the view model.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneConversationTextViewModel.h"
#include "Ravensel/Export.h"

#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneConversationText final : public platform::declarative::Component {
public:
    explicit QuorvaneConversationText(std::shared_ptr<QuorvaneConversationTextViewModel> viewModel)
        : viewModel(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::shared_ptr<QuorvaneConversationTextViewModel> viewModel;
};

}  // namespace ravensel
