// The framework's own view provider: builds the adapter of each of the 18 built-in component types
// (RVLDefinitions) through one table, one row per type in RVLDefinitions order. A type outside the table
// gives the empty view.
//
// It keeps nothing between calls. Adapters that observe a view model made for their node keep it per node
// id (BuildContext::stateObject keyed by the node's id), so an ancestor's rebuild starts no new load and a
// newly decoded document makes new ones.
//
// Thread safety: stateless; views are built on the main thread.
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"

namespace ravensel {

class RAVENSEL_EXPORT BaseViewProvider : public RVLViewProvider {
public:
    // True exactly for the texts of RVLDefinitions.
    bool canHandle(const std::string& definition) const override;
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ComponentContext& componentContext) const override;
};

}  // namespace ravensel
