// A layout button in the look of its view model's ButtonType: an optional leading icon, the label (16 points
// semibold) and an optional trailing icon in one centred row, each icon in a 20 by 20 point frame; padded 12
// points above and below and 16 at the sides; exactly `fixedWidth` points wide when the view model has a
// positive one (content centred), else as wide as its content; the type's text colour, background and
// 1-point border around continuous corners of radius 8. It is a plain-style button, accessibility identifier
// "button", always enabled. A tap hands the view model's id, name and properties, as they are at the tap, to
// its handler, and does nothing else.
//
// Thread safety: an immutable value; its body and the tap run on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonViewModel.h"
#include "Ravensel/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneButton final : public platform::declarative::Component {
public:
    // REQUIRES: `viewModel` is not null.
    explicit QuorvaneButton(std::shared_ptr<QuorvaneButtonViewModel> viewModel);

    const std::shared_ptr<QuorvaneButtonViewModel>& viewModel() const { return viewModel_; }

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Element label() const;
    static platform::declarative::Element icon(const std::optional<std::string>& name);

    std::shared_ptr<QuorvaneButtonViewModel> viewModel_;
};

}  // namespace ravensel
