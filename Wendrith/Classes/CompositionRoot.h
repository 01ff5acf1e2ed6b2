// Everything the shell is made of, built once per application object: the service registry and the
// primer list, the shell navigator, the tab bar controller that is the window's root, the plugins and
// one platform API per plugin. Every platform API it hands out is a beta platform API made from the
// host's factory under "Wendrith-" and the plugin's or service's name, whose navigation is a new
// navigator wrapper over the one shell navigator and whose service provider, primer provider and
// priming service are the shell's.
//
// The shell's own platform API ("Wendrith") logs "OfflineApp Low Memory Warning" for each memory warning
// while the root exists. Its own destination primer aggregator primes nothing: no primer is added to it.
//
// Thread safety: main thread only. Made with create(); destroyed, it empties the primer list and the
// registry (whose services hold the registry through their APIs), drops the navigator's tab bar
// reference and removes its memory-warning observer.
#pragma once

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Tessaline/PluginType.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"
#include "Wendrith/Classes/AppHostDelegate.h"
#include "Wendrith/Classes/ApplicationAPI.h"
#include "Wendrith/Classes/NamedPlugin.h"
#include "Wendrith/Classes/Presentation/TabBar/AppTabBarController.h"
#include "Wendrith/Classes/WendrithNavigator.h"
#include "Wendrith/Classes/WendrithPlatformAPIFactory.h"
#include "Wendrith/Classes/WendrithPrimerProvider.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"
#include "Wendrith/Export.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT CompositionRoot : public std::enable_shared_from_this<CompositionRoot> {
public:
    using Services = std::unordered_map<tessaline::ServiceIdentifier, std::shared_ptr<tessaline::Service>>;

    // The root with a tab bar controller without tabs and a navigator without plugins; the host delegate
    // is held weakly (the host owns it). Never fails.
    static std::shared_ptr<CompositionRoot> create(std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory,
                                                   ApplicationAPI applicationAPI,
                                                   std::weak_ptr<AppHostDelegate> appHostDelegate);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    const std::shared_ptr<AppTabBarController>& rootView() const { return rootView_; }
    void setRootView(std::shared_ptr<AppTabBarController> rootView) { rootView_ = std::move(rootView); }
    const std::vector<NamedPlugin>& plugins() const { return plugins_; }
    void setPlugins(std::vector<NamedPlugin> plugins) { plugins_ = std::move(plugins); }
    const std::vector<std::shared_ptr<tessaline::PlatformAPI>>& pluginAPIs() const { return pluginAPIs_; }
    void setPluginAPIs(std::vector<std::shared_ptr<tessaline::PlatformAPI>> apis) { pluginAPIs_ = std::move(apis); }
    const std::shared_ptr<WendrithServiceProvider>& serviceProvider() const { return serviceProvider_; }
    const std::shared_ptr<tessaline::PlatformAPI>& platformAPIWendrith() const { return platformAPIWendrith_; }
    const std::shared_ptr<WendrithNavigator>& navigationService() const { return navigationService_; }
    const std::shared_ptr<WendrithPrimerProvider>& primerProvider() const { return primerProvider_; }

    // Appends the instances as they are: no platform API is made for them.
    void addInitializedPlugins(std::vector<NamedPlugin> plugins);
    // Makes each plugin type, in order, over a platform API of its own, recorded before the plugin exists.
    // A type whose creation throws is dropped silently; its API stays recorded. A type listed twice is made
    // twice. Plugins reach navigation only at the next configureUI().
    void addPlugins(const std::vector<tessaline::PluginType>& plugins);
    // Registers every service, then configures each with a platform API of its own, so that each finds
    // the others while it is configured. An equal identifier replaces an earlier entry.
    void addServices(const Services& services);
    // Forgets the plugins and every registry entry; APIs, navigation and tabs stay as they are.
    void removePluginsAndServices();
    // Clears the cache of every API made by addPlugins, in order.
    void clearCaches();
    // The routers of the plugins, in plugin order.
    std::vector<std::shared_ptr<tessaline::PluginRouter>> routers() const;
    // Wires a new plugin navigator and router over the plugins of this moment and builds the tabs; the
    // tab bar is hidden with fewer than two tabs.
    void configureUI();
    // A fresh API for a plugin the caller makes itself; not recorded.
    std::shared_ptr<tessaline::PlatformAPI> platformAPI(const std::string& name);

private:
    CompositionRoot(std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory, ApplicationAPI applicationAPI,
                    std::weak_ptr<AppHostDelegate> appHostDelegate);
    void observeMemoryWarnings();
    void memoryWarning();
    std::shared_ptr<tessaline::PlatformAPI> platformAPI(const std::string& name,
                                                        std::shared_ptr<tessaline::Navigation> navigation) const;

    const std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory_;
    std::shared_ptr<WendrithNavigator> navigationService_;
    const std::shared_ptr<WendrithPrimerProvider> primerProvider_;
    std::shared_ptr<tessaline::PlatformAPI> platformAPIWendrith_;
    std::shared_ptr<AppTabBarController> rootView_;
    const std::shared_ptr<WendrithServiceProvider> serviceProvider_;
    const std::shared_ptr<almsbury::DestinationPrimerAggregatorService> destinationPrimerAggregator_;
    std::vector<NamedPlugin> plugins_;
    std::vector<std::shared_ptr<tessaline::PlatformAPI>> pluginAPIs_;
    std::optional<platform::foundation::NotificationCenter::Token> notif_;
};

}  // namespace wendrith
