// The window's root of the shell: a tab bar controller whose tabs come from the tab bar configuration.
// Each configured tab shows, inside a per-tab navigation controller, the screen the plugin navigator
// makes for its destination (an empty screen when none does), titled and imaged from the tab. It styles
// the bar, primes the tabs' destinations and logs "OfflineApp UI ready" (from the request to the
// arrival of the configuration); a failed configuration is logged, sent as an event and reported as 0.
//
// It owns the plugin navigator and the plugin router the shell navigator holds weakly. Supported
// orientations: all on a tablet, portrait on a phone.
//
// Thread safety: main thread, except that the configuration may answer on another thread; the tabs are
// built on the main queue.
#pragma once

#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Platform/UI/TabBarController.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/PluginNavigation.h"
#include "Tessaline/PluginRouter.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/ApplicationAPI.h"
#include "Wendrith/Classes/Presentation/TabBar/TabBarConfiguring.h"
#include "Wendrith/Classes/ServicesManaging.h"
#include "Wendrith/Export.h"

#include <functional>
#include <memory>

namespace wendrith {

class WENDRITH_EXPORT AppTabBarController : public platform::ui::TabBarController {
public:
    // Made with platform::ui::make; without tabs, plugin navigator or router. The host delegate is held
    // weakly: the host owns it.
    AppTabBarController(std::shared_ptr<TabBarConfiguring> dataSource, ApplicationAPI applicationAPI,
                        std::shared_ptr<ServicesManaging> servicesManager,
                        std::shared_ptr<tessaline::Navigation> navigator,
                        std::shared_ptr<almsbury::DestinationPriming> destinationPrimer,
                        std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                        std::weak_ptr<AppHostDelegate> appHostDelegate);

    std::shared_ptr<tessaline::Navigation> navigator;
    std::shared_ptr<tessaline::PluginNavigation> pluginNavigator;
    std::shared_ptr<tessaline::PluginRouter> pluginRouter;

    // Asks for the configuration ("tabbar_uem_builder.json" when "MobileBuilder" is on, else
    // "tabbar_uem.json") and builds the tabs on the main queue. `completion` gets the number of tabs (0
    // after a failure, the tabs then unchanged), on the thread the configuration came on, before the
    // tabs exist.
    void updateTabs(std::function<void(int)> completion);

    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

private:
    // Logs the failure and sends its event through the shell's API, on the caller's thread.
    static void configurationFailed(const tessaline::PlatformAPI& platformAPI, const platform::foundation::ErrorPtr& error);
    void buildTabs(const TabBarConfig& config);
    void styleTabBar(const TabBarConfig& config);
    void primeDestinationsForTabs(const std::vector<TabConfig>& tabs);

    const std::shared_ptr<TabBarConfiguring> dataSource_;
    const std::shared_ptr<ServicesManaging> servicesManager_;
    const std::shared_ptr<almsbury::DestinationPriming> destinationPrimer_;
    const std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    const ApplicationAPI applicationAPI_;
    const std::weak_ptr<AppHostDelegate> appHostDelegate_;
};

}  // namespace wendrith
