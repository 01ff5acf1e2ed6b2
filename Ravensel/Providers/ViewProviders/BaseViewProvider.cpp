#include "Ravensel/Providers/ViewProviders/BaseViewProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Providers/ViewProviders/RVLDefinitions.h"
#include "Ravensel/RVLComponents/RVLContainer.h"
#include "Ravensel/RVLComponents/RVLSingleContainer.h"

#include <array>

namespace ravensel {

namespace {

namespace d = platform::declarative;
using kestrimo::UVMView;

using Build = d::Element (*)(const UVMView&, const ComponentContext&);

d::Element nothing(const UVMView&, const ComponentContext&) { return d::Element(); }

template <class Adapter>
d::Element adapter(const UVMView& model, const ComponentContext& context) {
    return d::component<Adapter>(model, context);
}

// One row per RVLDefinitions case, in that order.
constexpr std::array<Build, kRVLDefinitionCount> kTable = {
    nothing,                      // text
    nothing,                      // layout
    nothing,                      // action
    nothing,                      // card
    nothing,                      // divider
    nothing,                      // button
    nothing,                      // list
    nothing,                      // recordRow
    adapter<RVLContainer>,        // container
    adapter<RVLSingleContainer>,  // singleContainer
    nothing,                      // spacing
    nothing,                      // timedList
    nothing,                      // timedRow
    nothing,                      // searchBar
    nothing,                      // searchRow
    nothing,                      // conversationText
    nothing,                      // timelineEvent
    nothing,                      // recordDisplay
};

}  // namespace

bool BaseViewProvider::canHandle(const std::string& definition) const { return rvlDefinition(definition).has_value(); }

d::Element BaseViewProvider::getView(const UVMView& model, const ComponentContext& componentContext) const {
    const auto definition = rvlDefinition(model.definition);
    if (!definition) return d::Element();
    return kTable[static_cast<std::size_t>(*definition)](model, componentContext);
}

}  // namespace ravensel
