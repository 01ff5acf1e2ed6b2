// A search page built from a layout node and a search view model its creator owns: a QuorvaneSearchList
// whose rows render the node's row template (its first child, else a default "rvl/searchRow" node) once
// per record, each with a context that carries the record and this view model; the template's view
// provider is resolved once a body (RowTemplate). Node properties: "size" (an integer; else 20) and
// "title" (a text; else the recent-results text); the row template's "displayIcon" (a boolean; else
// true).
//
// Thread safety: a value; its body runs on the main thread, where the view model lives.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/SearchListViewModelRepresentation.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT RVLSearchList final : public platform::declarative::Component {
public:
    RVLSearchList(kestrimo::UVMView model, ComponentContext context,
                  std::shared_ptr<SearchListViewModelRepresentation> viewModel)
        : model(std::move(model)), context(std::move(context)), viewModel(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The row template: the node's first child, else a new "rvl/searchRow" node without properties.
    kestrimo::UVMView getRowView() const;
    // The context of one row: `rowData`, the view model, and the data provider, platform API, bundle id
    // and transaction of this adapter's context; empty properties; an initial load.
    ComponentContext setupAPI(const RecordRepresentation& rowData) const;

    const kestrimo::UVMView model;
    const ComponentContext context;
    const std::shared_ptr<SearchListViewModelRepresentation> viewModel;

private:
    // setupAPI's context without a record.
    ComponentContext rowContext() const;
};

}  // namespace ravensel
