/*
 * Shows a layout node by finding the view-provider registry through the context's platform API and
 * handing it the node and the context. The same lookup serves RowTemplate, and the node comparison
 * here serves both classes when they check for unchanged inputs.
 */
#include "Ravensel/Mapper/UVMMap.h"

#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace ravensel {

using platform::declarative::Element;

// Compares the cheap parts first, then the child components pairwise and recursively, stopping at
// the first difference. Order counts: the same children in another order make a different node.
bool UVMMap::sameNode(const kestrimo::UVMView& a, const kestrimo::UVMView& b) {
    if (!(a.id == b.id) || a.definition != b.definition || a.name != b.name || a.properties != b.properties ||
        a.regions.components.has_value() != b.regions.components.has_value()) {
        return false;
    }
    // Presence is already known to match, so neither node has components here.
    if (!a.regions.components) return true;
    const auto& mine = *a.regions.components;
    const auto& theirs = *b.regions.components;
    if (mine.name != theirs.name || mine.components.size() != theirs.components.size()) return false;
    for (std::size_t index = 0; index < mine.components.size(); ++index) {
        if (!sameNode(mine.components[index], theirs.components[index])) return false;
    }
    return true;
}

bool UVMMap::hasSameInputs(const platform::declarative::Component& previous) const {
    // The cast is unchecked, so `previous` must be a UVMMap.
    const auto& other = static_cast<const UVMMap&>(previous);
    return sameNode(model, other.model) && componentContext == other.componentContext;
}

std::shared_ptr<ViewProviderService> UVMMap::registry(const ComponentContext& context) {
    const auto& api = context.platformAPI;
    if (!api) return nullptr;
    if (const auto& services = api->serviceProvider()) {
        // Every row of a list asks: the identifier is made once.
        static const tessaline::ServiceIdentifier identifier = ViewProviderService::serviceIdentifier();
        // A null result falls through to the error line below, just as a missing service provider
        // does.
        if (auto found = services->service<ViewProviderService>(identifier)) return found;
    }
    if (api->logger()) api->logger()->log("No view available ", tessaline::LogLevel::error);
    return nullptr;
}

Element UVMMap::body(platform::declarative::BuildContext&) const {
    const auto found = registry(componentContext);
    // The registry is looked up at each build and not kept, so a later build uses whatever the
    // service provider returns then.
    return found ? found->getView(model, componentContext) : Element();
}

}  // namespace ravensel
