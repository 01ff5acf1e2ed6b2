/*
 * Maps each debug definition to its screen in two steps: canHandle compares the name alone, and
 * getView builds the element. The two lists of names have to stay in step, since a definition
 * accepted by canHandle but absent from getView renders as the empty view.
 */
#include "Tarvelle/Sources/DebugPlugin/DebugViewProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/DebugPlugin/Views/CacheTTLView.h"
#include "Tarvelle/Sources/DebugPlugin/Views/ClearCachesView.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsView.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/Views/NetworkMonitorView.h"

namespace tarvelle {

namespace d = platform::declarative;

bool DebugViewProvider::canHandle(const std::string& definition) const {
    return definition == "testharness/cachettl" || definition == "testharness/clear_caches" ||
           definition == "testharness/netmon" || definition == "testharness/pagerefs";
}

d::Element DebugViewProvider::getView(const kestrimo::UVMView& model,
                                      const ravensel::ComponentContext& componentContext) const {
    if (!componentContext.platformAPI) {
        AppLogger::log("Could not obtain platformAPI.", LogType::error, kLogType);
        return d::empty();
    }
    // Made before the definition is compared, so each call that gets this far builds a model, and
    // with it new service requests when a manager is registered. The network monitor screen takes
    // no model and shows the shared NetworkMonitor instead.
    const auto debugModel = DebugPluginModel::make(componentContext.platformAPI, resetWithoutReload_);
    if (model.definition == "testharness/cachettl") return d::component<CacheTTLView>(model, debugModel);
    if (model.definition == "testharness/clear_caches") return d::component<ClearCachesView>(model, debugModel);
    if (model.definition == "testharness/netmon") return d::component<NetworkMonitorView>(NetworkMonitor::shared());
    if (model.definition == "testharness/pagerefs") return d::component<PageRefsView>(model, std::nullopt, debugModel);
    return d::empty();
}

}  // namespace tarvelle
