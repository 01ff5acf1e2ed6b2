#include "Wendrith/Classes/WendrithPluginRouter.h"

#include <utility>

namespace wendrith {

WendrithPluginRouter::WendrithPluginRouter(std::vector<std::shared_ptr<tessaline::PluginRouter>> pluginRouters)
    : pluginRouters_(std::move(pluginRouters)) {}

bool WendrithPluginRouter::canRoute(const tessaline::Destination& destination) {
    for (const auto& router : pluginRouters_) {
        if (router->canRoute(destination)) return true;
    }
    return false;
}

tessaline::AnyDestination WendrithPluginRouter::route(const tessaline::Destination& destination) {
    for (const auto& router : pluginRouters_) {
        if (auto rewritten = router->route(destination)) return rewritten;
    }
    return {};
}

}  // namespace wendrith
