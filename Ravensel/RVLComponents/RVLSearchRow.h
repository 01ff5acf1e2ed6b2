// The adapter of "rvl/searchRow" nodes, the row template of search lists: a QuorvaneRecordRow of the
// context's record that highlights the search view model's present search text, with the icon unless the
// node's "displayIcon" is the boolean false. A tap on a row with a record id first tells the view model
// (onSearchResultTapped), then opens the record through the platform API's navigation when there is one.
// The row's height goes to the view model's `rowHeight`. It observes the view model, so the highlight
// follows the search text. Without a record in the context it draws nothing.
//
// Thread safety: a value; its body and tap run on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSearchListViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT RVLSearchRow final : public platform::declarative::Component {
public:
    // The row adapter, or null when the context's view model is no QuorvaneSearchListViewModel (or
    // subclass of it).
    static std::shared_ptr<const RVLSearchRow> make(kestrimo::UVMView model, ComponentContext context);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The tap.
    void navigateToDestination() const;
    // Stores `height` as the view model's row height.
    void setRowHeight(double height) const;

    const kestrimo::UVMView model;
    const ComponentContext context;
    const std::shared_ptr<QuorvaneSearchListViewModel> viewModel;

private:
    RVLSearchRow(kestrimo::UVMView model, ComponentContext context,
                 std::shared_ptr<QuorvaneSearchListViewModel> viewModel)
        : model(std::move(model)), context(std::move(context)), viewModel(std::move(viewModel)) {}
};

}  // namespace ravensel
