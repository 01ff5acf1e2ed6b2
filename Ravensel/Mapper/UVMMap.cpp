#include "Ravensel/Mapper/UVMMap.h"

#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

namespace ravensel {

using platform::declarative::Element;

Element UVMMap::body(platform::declarative::BuildContext&) const {
    const auto& api = componentContext.platformAPI;
    if (!api) return Element();
    if (const auto& services = api->serviceProvider()) {
        if (auto registry = services->service<ViewProviderService>()) return registry->getView(model, componentContext);
    }
    if (api->logger()) api->logger()->log("No view available ", tessaline::LogLevel::error);
    return Element();
}

}  // namespace ravensel
