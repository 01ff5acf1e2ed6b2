/*
 * Builds the shell's object graph and rewires it as plugins and services come and go. The platform
 * APIs made here share one registry, one primer provider and one shell navigator, so emptying the
 * registry or replacing the plugin navigator also affects APIs handed out earlier. Plugins first
 * collect in the root; `configureUI()` then gives the navigator and the tab bar controller a
 * snapshot of the list, so it has to run again after the list changes. Callbacks that may fire
 * late hold the root weakly.
 */
#include "Wendrith/Classes/CompositionRoot.h"

#include "Ivrendale/BetaPlatformAPI.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/UI/Make.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Instrumentation.h"
#include "Wendrith/Classes/NavigatorWrapper.h"
#include "Wendrith/Classes/PluginNavigator.h"
#include "Wendrith/Classes/Presentation/TabBar/AppTabBarConfig.h"
#include "Wendrith/Classes/WendrithPluginRouter.h"

#include <utility>

namespace wendrith {

namespace ui = platform::ui;
using tessaline::InstrumentationEvent;

std::shared_ptr<CompositionRoot> CompositionRoot::create(std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory,
                                                         ApplicationAPI applicationAPI,
                                                         std::weak_ptr<AppHostDelegate> appHostDelegate) {
    std::shared_ptr<CompositionRoot> root(
        new CompositionRoot(std::move(platformAPIFactory), std::move(applicationAPI), std::move(appHostDelegate)));
    // The observer captures `weak_from_this()`, which is empty until a shared pointer owns the
    // root, so this call cannot move into the constructor.
    root->observeMemoryWarnings();
    return root;
}

CompositionRoot::CompositionRoot(std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory,
                                 ApplicationAPI applicationAPI, std::weak_ptr<AppHostDelegate> appHostDelegate)
    : platformAPIFactory_(std::move(platformAPIFactory)),
      primerProvider_(std::make_shared<WendrithPrimerProvider>()),
      serviceProvider_(std::make_shared<WendrithServiceProvider>()),
      destinationPrimerAggregator_(std::make_shared<almsbury::DestinationPrimerAggregatorService>()) {
    // Assigned in the body, not in the initializer list: `serviceProvider_` is declared after this
    // member and would not yet be constructed there. The same holds for `rootView_`.
    platformAPIWendrith_ = platformAPIFactory_->generate("Wendrith", serviceProvider_);
    // Copied out before `applicationAPI` is moved into the tab bar controller; the navigator still
    // needs the launcher afterwards.
    const auto launcher = applicationAPI.appLauncherManager;
    rootView_ = ui::make<AppTabBarController>(std::make_shared<AppTabBarConfig>(serviceProvider_),
                                              std::move(applicationAPI), serviceProvider_, nullptr,
                                              destinationPrimerAggregator_, platformAPIWendrith_,
                                              std::move(appHostDelegate));
    navigationService_ = std::make_shared<WendrithNavigator>(rootView_, launcher);
}

CompositionRoot::~CompositionRoot() {
    primerProvider_->setPrimers({});
    // A service keeps the API it was configured with, and that API holds the registry: emptying the
    // registry lets both go with the root.
    serviceProvider_->setServicesById({});
    // The navigator wrappers in handed-out APIs own the navigator, so it can outlive the root;
    // without this it could keep the tab bar controller alive too.
    navigationService_->rootView.reset();
    if (notif_) platform::foundation::NotificationCenter::defaultCenter().removeObserver(*notif_);
}

void CompositionRoot::observeMemoryWarnings() {
    notif_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        platform::foundation::kApplicationDidReceiveMemoryWarningNotification,
        [weakSelf = weak_from_this()](const platform::foundation::Notification&) {
            auto deliver = [weakSelf] {
                if (const auto self = weakSelf.lock()) self->memoryWarning();
            };
            // Delivered on the main queue: at once when posted there, else queued.
            if (platform::dispatch::MainQueue::isMainThread()) {
                deliver();
            } else {
                platform::dispatch::DispatchQueue::main()->async(std::move(deliver));
            }
        });
}

void CompositionRoot::memoryWarning() {
    const auto& instrumentation = platformAPIWendrith_->instrumentation();
    if (!instrumentation) return;
    instrumentation->logEvent(InstrumentationEvent(
        "OfflineApp Low Memory Warning", std::nullopt, InstrumentationEvent::SchemaType::error, std::nullopt,
        std::nullopt, InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt,
        std::nullopt));
}

std::shared_ptr<tessaline::PlatformAPI> CompositionRoot::platformAPI(
    const std::string& name, std::shared_ptr<tessaline::Navigation> navigation) const {
    // The factory's API serves as a source of parts: user, network, cache, instrumentation,
    // eventing and logger come from it, while navigation, registry and primer provider are the
    // shell's. The name "Notes" asks the factory for "Wendrith-Notes".
    const auto base = platformAPIFactory_->generate("Wendrith-" + name, serviceProvider_);
    return std::make_shared<ivrendale::BetaPlatformAPI>(base->user(), std::move(navigation), base->network(),
                                                        base->cache(), base->instrumentation(), base->eventing(),
                                                        base->logger(), serviceProvider_, primerProvider_,
                                                        primerProvider_);
}

std::shared_ptr<tessaline::PlatformAPI> CompositionRoot::platformAPI(const std::string& name) {
    // Wrapper and API need each other: the API takes its navigation at construction, while the
    // wrapper logs and sends through the API's instrumentation and network. The wrapper is
    // therefore made bare and filled in once the API exists.
    auto wrapper = std::make_shared<NavigatorWrapper>(navigationService_);
    auto api = platformAPI(name, wrapper);
    wrapper->instrumentation = api->instrumentation();
    wrapper->network = api->network();
    return api;
}

void CompositionRoot::addInitializedPlugins(std::vector<NamedPlugin> plugins) {
    for (auto& plugin : plugins) plugins_.push_back(std::move(plugin));
}

void CompositionRoot::addPlugins(const std::vector<tessaline::PluginType>& plugins) {
    DISPATCH_ASSERT_MAIN_THREAD();
    for (const auto& type : plugins) {
        auto api = platformAPI(type.name());
        pluginAPIs_.push_back(api);
        std::shared_ptr<tessaline::Plugin> plugin;
        try {
            plugin = type.make(std::move(api));
        } catch (...) {
            continue;  // a plugin that cannot be made is left out; its API stays recorded
        }
        // A type may also yield no instance without throwing and is then skipped too, so
        // `pluginAPIs_` can be longer than `plugins_` and the two must not be matched by index.
        if (plugin) plugins_.push_back(NamedPlugin{type.name(), std::move(plugin)});
    }
}

void CompositionRoot::addServices(const Services& services) {
    DISPATCH_ASSERT_MAIN_THREAD();
    for (const auto& [identifier, service] : services) serviceProvider_->addService(identifier, service);
    // The map is unordered, so a service being configured finds the others registered but cannot
    // count on their being configured already.
    for (const auto& [identifier, service] : services) service->configure(platformAPI(identifier.name()));
}

void CompositionRoot::removePluginsAndServices() {
    plugins_.clear();
    serviceProvider_->setServicesById({});
}

// The recorded APIs survive `removePluginsAndServices()`, so the caches of plugins already
// forgotten are cleared as well.
void CompositionRoot::clearCaches() {
    for (const auto& api : pluginAPIs_) {
        if (const auto& cache = api->cache()) cache->clear();
    }
}

std::vector<std::shared_ptr<tessaline::PluginRouter>> CompositionRoot::routers() const {
    std::vector<std::shared_ptr<tessaline::PluginRouter>> routers;
    for (const auto& named : plugins_) {
        // Plugins without a router add nothing: three plugins of which the second has none give
        // two routers, so positions here do not match `plugins_`.
        if (auto router = named.plugin->router()) routers.push_back(std::move(router));
    }
    return routers;
}

void CompositionRoot::configureUI() {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<tessaline::Plugin>> plugins;
    for (const auto& named : plugins_) plugins.push_back(named.plugin);
    auto pluginNavigator = std::make_shared<PluginNavigator>(std::move(plugins));
    auto pluginRouter = std::make_shared<WendrithPluginRouter>(routers());
    // Both holders get the same pair, and they get it before `updateTabs` so that the tabs are
    // built with the new plugins in place.
    navigationService_->pluginNavigator = pluginNavigator;
    navigationService_->pluginRouter = pluginRouter;
    rootView_->navigator = navigationService_;
    rootView_->pluginNavigator = std::move(pluginNavigator);
    rootView_->pluginRouter = std::move(pluginRouter);
    rootView_->updateTabs([weakSelf = weak_from_this()](int count) {
        // Queued even when the count arrives on the main thread; the root may be gone by the time
        // the block runs, hence the lock inside it. One tab hides the bar, two show it.
        platform::dispatch::DispatchQueue::main()->async([weakSelf, count] {
            if (const auto self = weakSelf.lock()) self->rootView_->tabBar().setHidden(count < 2);
        });
    });
}

}  // namespace wendrith
