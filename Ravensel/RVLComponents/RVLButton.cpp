/*
 * Builds the button's view model in the constructor and hands that same object to each
 * QuorvaneButton body makes.
 */
#include "Ravensel/RVLComponents/RVLButton.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneButton.h"

namespace ravensel {

// The view model reads this->model and this->context because the parameters are already moved
// from; both members must stay declared before it.
RVLButton::RVLButton(kestrimo::UVMView model, ComponentContext context)
    : model(std::move(model)),
      context(std::move(context)),
      viewModel(std::make_shared<QuorvaneButtonViewModel>(this->model.name, this->model.properties, this->context)) {}

platform::declarative::Element RVLButton::body(platform::declarative::BuildContext&) const {
    return platform::declarative::component<QuorvaneButton>(viewModel);
}

}  // namespace ravensel
