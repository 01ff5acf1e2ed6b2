/*
 * Routes a destination through the plugins' own navigations in list order, passing over a plugin
 * whose navigation is null.
 */
#include "Wendrith/Classes/PluginNavigator.h"

#include <utility>

namespace wendrith {

PluginNavigator::PluginNavigator(std::vector<std::shared_ptr<tessaline::Plugin>> plugins)
    : plugins_(std::move(plugins)) {}

bool PluginNavigator::canHandle(const tessaline::Destination& destination) {
    for (const auto& plugin : plugins_) {
        const auto navigation = plugin->navigation();
        if (navigation && navigation->canHandle(destination)) return true;
    }
    return false;
}

std::optional<tessaline::DestinationController> PluginNavigator::destinationController(
    const tessaline::Destination& destination) {
    std::vector<std::shared_ptr<tessaline::PluginNavigation>> navigations;
    for (const auto& plugin : plugins_) {
        if (auto navigation = plugin->navigation()) navigations.push_back(std::move(navigation));
    }
    // A claim does not end the search: if A and B both claim the destination and A gives no
    // controller, B's is returned. So canHandle can be true while this still returns nothing.
    for (const auto& navigation : navigations) {
        if (!navigation->canHandle(destination)) continue;
        if (auto controller = navigation->destinationController(destination)) return controller;
    }
    return std::nullopt;
}

}  // namespace wendrith
