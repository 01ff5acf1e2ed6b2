// Answers for the whole shell which plugin shows a destination and with which screen: it asks each
// plugin's own navigation in the order of the plugin list, fixed at creation. The first plugin that
// gives a screen wins; object-type allow-lists play no part.
//
// Thread safety: main thread (plugin navigations are called there).
#pragma once

#include "Tessaline/Plugin.h"
#include "Wendrith/Classes/OfflinePluginNavigation.h"
#include "Wendrith/Export.h"

#include <memory>
#include <optional>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT PluginNavigator : public OfflinePluginNavigation {
public:
    explicit PluginNavigator(std::vector<std::shared_ptr<tessaline::Plugin>> plugins);
    PluginNavigator(const PluginNavigator&) = delete;
    PluginNavigator& operator=(const PluginNavigator&) = delete;

    const std::vector<std::shared_ptr<tessaline::Plugin>>& plugins() const { return plugins_; }

    // True when some plugin's navigation can handle the destination.
    bool canHandle(const tessaline::Destination& destination) override;
    // Reads every plugin's navigation once, then asks those that can handle the destination, in order,
    // for a screen: the first screen given is answered; one that claims the destination but gives none
    // lets the later ones answer. Nothing when none gives a screen.
    std::optional<tessaline::DestinationController> destinationController(
        const tessaline::Destination& destination) override;

private:
    const std::vector<std::shared_ptr<tessaline::Plugin>> plugins_;
};

}  // namespace wendrith
