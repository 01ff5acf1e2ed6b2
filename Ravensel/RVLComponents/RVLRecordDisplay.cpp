/*
 * Draws a record card from a view model kept in the build context's state, keyed by the node's id,
 * so repeated bodies find the same object.
 */
#include "Ravensel/RVLComponents/RVLRecordDisplay.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneRecordDisplay.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRecordDisplayViewModel.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RVLRecordDisplay::body(d::BuildContext& ctx) const {
    auto viewModel = ctx.stateObject<RVLRecordDisplayViewModel>(
        "viewModel " + model.id.uuidString(), [this] { return RVLRecordDisplayViewModel::make(model, context); });
    // make can yield no view model, so this check must come before observing or dereferencing it.
    if (!viewModel) return d::empty();
    ctx.observe(viewModel);
    return d::component<QuorvaneRecordDisplay>(viewModel->quorvaneRecordDisplayViewModel());
}

}  // namespace ravensel
