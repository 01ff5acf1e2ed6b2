/*
 * Checks how the shell's composition root puts an application together and takes it apart, using
 * recording doubles for the API factory and the host. The tests work through WendrithApplication:
 * services are stored and then configured, plugins are made over APIs of their own, and
 * configureUI() builds the tabs and connects the navigator with the plugins. The service and
 * plugin doubles keep the API they are given, so it can be compared with the root's registry,
 * primer provider and navigator. The last two tests drop the application and look at what remains.
 */
#include "Wendrith/Classes/NavigatorWrapper.h"
#include "Wendrith/Classes/WendrithApplication.h"
#include "Wendrith/Tests/ShellTestSupport.h"

#include "Ivrendale/BetaPlatformAPI.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Tessaline/ObjectHome.h"
#include "Tessaline/Record.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wendrith {
namespace {

namespace ui = platform::ui;

// A registry service that, when configured, records its API and which other services it could find.
class PeerService : public tessaline::Service {
public:
    // `peers` are service names; each is looked up under version 1, so the peers have to be
    // registered with that version.
    explicit PeerService(std::vector<std::string> peers) : peers_(std::move(peers)) {}
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override {
        api = platformAPI;
        // Records the state of the registry at this very moment, one entry per peer in the given
        // order. With peers A and B, a service configured before B was stored would record true,
        // false.
        for (const auto& peer : peers_) found.push_back(platformAPI->serviceProvider()->getService({peer, 1}) != nullptr);
    }
    std::shared_ptr<tessaline::PlatformAPI> api;
    std::vector<bool> found;

private:
    std::vector<std::string> peers_;
};

// Never calls back, so priming it would not finish; it is there to be registered and counted.
class IdlePrimer : public ivrendale::Primeable {
public:
    void prime(std::shared_ptr<const ivrendale::PrimingParams>, Callback) override {}
    void prime(std::shared_ptr<const ivrendale::PrimingParams>, std::optional<std::string>, Callback) override {}
};

// Sends every record to an object home of "Routed".
class ToHomeRouter : public tessaline::PluginRouter {
public:
    bool canRoute(const tessaline::Destination&) override { return true; }
    tessaline::AnyDestination route(const tessaline::Destination& destination) override {
        // The cast on the address yields null for other destinations, and those get an empty
        // answer even though canRoute() accepts them.
        if (!dynamic_cast<const tessaline::Record*>(&destination)) return {};
        return tessaline::ObjectHome("Routed", std::nullopt, {});
    }
};

// A plugin that keeps its API, registers a primer through it and offers a router and screens.
class TestPlugin : public tessaline::Plugin {
public:
    // The body uses the member `api`, since the parameter has been moved from by then. Members are
    // initialized before the body runs, so `primer` exists when it is registered. Registering
    // during construction means that each plugin made adds one primer, even one the host builds
    // itself.
    explicit TestPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI) : api(std::move(platformAPI)) {
        if (auto beta = std::dynamic_pointer_cast<ivrendale::BetaPlatformAPI>(api)) beta->primingService()->registerPrimer(primer);
    }
    std::shared_ptr<tessaline::PluginRouter> router() const override { return router_; }
    std::shared_ptr<tessaline::PluginNavigation> navigation() const override { return screens; }

    std::shared_ptr<tessaline::PlatformAPI> api;
    std::shared_ptr<IdlePrimer> primer = std::make_shared<IdlePrimer>();
    std::shared_ptr<testing::TitledScreens> screens = std::make_shared<testing::TitledScreens>("");

private:
    std::shared_ptr<ToHomeRouter> router_ = std::make_shared<ToHomeRouter>();
};

// The closure keeps the bare pointer `made`, so the vector must live as long as the type may be
// used. The vector also holds each plugin strongly, which matters to tests that check whether
// plugins are freed.
tessaline::PluginType pluginType(const std::string& name, std::vector<std::shared_ptr<TestPlugin>>* made) {
    return tessaline::PluginType(name, [made](std::shared_ptr<tessaline::PlatformAPI> api) {
        auto plugin = std::make_shared<TestPlugin>(std::move(api));
        made->push_back(plugin);
        return plugin;
    });
}

tessaline::PluginType throwingType(const std::string& name) {
    // The return type is written out because a body that only throws would be deduced to return
    // void.
    return tessaline::PluginType(name, [](std::shared_ptr<tessaline::PlatformAPI>) -> std::shared_ptr<tessaline::Plugin> {
        throw std::runtime_error("missing capability");
    });
}

// Starts each test with a fresh application that has no services, plugins or tabs. The application
// is the last member and so is destroyed first, before the factory and host it uses.
class CompositionRootTest : public ::testing::Test {
protected:
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    testing::TemporaryMainBundle bundle;
    std::shared_ptr<testing::HostCalls> calls = std::make_shared<testing::HostCalls>();
    std::shared_ptr<testing::RecordingHost> host = std::make_shared<testing::RecordingHost>(calls);
    std::shared_ptr<testing::RecordingFactory> factory = std::make_shared<testing::RecordingFactory>();
    std::unique_ptr<WendrithApplication> application =
        std::make_unique<WendrithApplication>(factory, testing::applicationAPI(host), host);
};

TEST_F(CompositionRootTest, ServicesAreAllRegisteredBeforeAnyIsConfiguredEachWithItsOwnAPI) {
    // Each service looks for both names, its own included. Whichever is configured first finds the
    // other only if both were stored beforehand, so the test does not depend on the order.
    auto a = std::make_shared<PeerService>(std::vector<std::string>{"A", "B"});
    auto b = std::make_shared<PeerService>(std::vector<std::string>{"A", "B"});
    application->addServices({{{"A", 1}, a}, {{"B", 1}, b}});
    EXPECT_EQ(a->found, (std::vector<bool>{true, true}));
    EXPECT_EQ(b->found, (std::vector<bool>{true, true}));
    for (const auto& [service, name] : {std::pair{a, "A"}, std::pair{b, "B"}}) {
        SCOPED_TRACE(name);
        const auto beta = std::dynamic_pointer_cast<ivrendale::BetaPlatformAPI>(service->api);
        ASSERT_NE(beta, nullptr);
        // Shows that each service got an API made under its own name, "Wendrith-A" for A, and not
        // a shared one.
        EXPECT_EQ(beta->instrumentation(), factory->api(std::string("Wendrith-") + name).instrumentation);
        EXPECT_EQ(beta->serviceProvider(), application->getServiceProvider());
        // The primer provider and the priming service are one object reached through two
        // interfaces, so what a plugin registers through one is found through the other.
        EXPECT_EQ(beta->primerProvider().get(), application->getCompositionRoot()->primerProvider().get());
        EXPECT_EQ(beta->primingService().get(), application->getCompositionRoot()->primerProvider().get());
        // Each API has a wrapper of its own around the one shared navigator; the wrapper reports
        // to the instrumentation of its API.
        const auto wrapper = std::dynamic_pointer_cast<NavigatorWrapper>(beta->navigation());
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->navigator(), application->getCompositionRoot()->navigationService());
        EXPECT_EQ(wrapper->instrumentation, beta->instrumentation());
    }
    EXPECT_EQ(factory->names().front(), "Wendrith");
    // APIs made for services are not listed among those of the plugins.
    EXPECT_TRUE(application->getCompositionRoot()->pluginAPIs().empty());

    // An equal name and version replaces the earlier entry, and the newcomer is configured like
    // any other service.
    auto replacement = std::make_shared<PeerService>(std::vector<std::string>{});
    application->addServices({{{"A", 1}, replacement}});
    EXPECT_EQ(application->getService({"A", 1}), replacement);
    EXPECT_NE(replacement->api, nullptr);
}

TEST_F(CompositionRootTest, PluginsAreMadeInOrderAndAThrowingOneIsDroppedWithItsAPIKept) {
    std::vector<std::shared_ptr<TestPlugin>> made;
    // Four types give three plugins but four APIs: the API for "Broken" is made before its closure
    // throws, and it stays. The types after the broken one are still made.
    application->addPlugins({pluginType("First", &made), throwingType("Broken"), pluginType("Twin", &made),
                             pluginType("Twin", &made)});
    const auto& root = *application->getCompositionRoot();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(root.plugins().size(), 3u);
    EXPECT_EQ(root.pluginAPIs().size(), 4u);
    // Of two plugins with the same name the first is found: `made` holds First, Twin, Twin, so
    // index 1 is the earlier Twin. The lookup that follows shows that case matters.
    EXPECT_EQ(application->getPluginWithName("Twin"), made[1]);
    EXPECT_EQ(application->getPluginWithName("twin"), nullptr);
    EXPECT_EQ(application->getPluginWithName("Broken"), nullptr);
    EXPECT_EQ(factory->names(),
              (std::vector<std::string>{"Wendrith", "Wendrith-First", "Wendrith-Broken", "Wendrith-Twin", "Wendrith-Twin"}));
    EXPECT_EQ(made[0]->api, root.pluginAPIs()[0]);

    auto own = std::make_shared<TestPlugin>(application->platformAPI("Own"));
    application->addInitializedPlugins({NamedPlugin{"Own", own}});
    EXPECT_EQ(application->getPluginWithName("Own"), own);
    // Still four, because an API the host asked for by name is not added to the list.
    EXPECT_EQ(root.pluginAPIs().size(), 4u);

    // Empties the caches of the APIs in pluginAPIs(), the one of the dropped plugin included. The
    // host's own plugin and the shell keep their one entry.
    application->clearCaches();
    for (const auto* name : {"Wendrith-First", "Wendrith-Broken", "Wendrith-Twin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(factory->api(name).cache->size(), 0u);
    }
    EXPECT_EQ(factory->api("Wendrith-Own").cache->size(), 1u);
    EXPECT_EQ(factory->api("Wendrith").cache->size(), 1u);

    // First, the two Twins and Own; "Broken" threw before there was a plugin to register one.
    EXPECT_EQ(root.primerProvider()->getPrimers().size(), 4u);  // each plugin registered one
}

TEST_F(CompositionRootTest, RemovalForgetsPluginsAndServicesButKeepsTheTabsAndNavigation) {
    std::vector<std::shared_ptr<TestPlugin>> made;
    application->addServices({{{"A", 1}, std::make_shared<PeerService>(std::vector<std::string>{})}});
    application->addPlugins({pluginType("First", &made)});
    application->configureUI();
    // Kept to show that the same navigator, and not a new one, is in place after the removal.
    const auto navigator = application->getCompositionRoot()->rootView()->pluginNavigator;
    application->removePluginsAndServices();
    EXPECT_EQ(application->getService({"A", 1}), nullptr);
    EXPECT_EQ(application->getPluginWithName("First"), nullptr);
    // The plugin is forgotten but its API stays listed, so this list can be longer than that of
    // the plugins.
    EXPECT_EQ(application->getCompositionRoot()->pluginAPIs().size(), 1u);
    EXPECT_EQ(application->getCompositionRoot()->rootView()->pluginNavigator, navigator);
    EXPECT_FALSE(application->getCompositionRoot()->navigationService()->pluginNavigator.expired());
}

TEST_F(CompositionRootTest, TheTabBarShowsOnlyFromTwoTabs) {
    scope.window()->setRootViewController(application->rootViewController());
    scope.window()->makeKeyAndVisible();
    driver.settle();
    EXPECT_EQ(application->rootViewController(), application->getCompositionRoot()->rootView());
    // `routes` is the number of tabs in the document and `tabs` the number expected on screen;
    // they differ in the last case, where no provider can read the document.
    const struct {
        const char* name;
        int routes;
        bool withProvider;
        bool hidden;
        size_t tabs;
    } cases[] = {
        {"two tabs", 2, true, false, 2}, {"one tab", 1, true, true, 1}, {"no tabs", 0, true, true, 0},
        {"no layout provider", 2, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<nlohmann::json> routes;
        for (int i = 0; i < c.routes; ++i) {
            routes.push_back(testing::route(std::to_string(i), "Tab " + std::to_string(i), "icon",
                                            testing::namedPage("native__tab" + std::to_string(i))));
        }
        bundle.write("tabbar_uem.json", testing::tabDocument(routes));
        // Takes away the provider of the round before; otherwise the case without one would still
        // find it.
        application->removePluginsAndServices();
        if (c.withProvider) {
            application->addServices({{kestrimo::UEMProvider::serviceIdentifier(), std::make_shared<kestrimo::UEMProvider>()}});
        }
        // Removing plugins and services keeps the tabs, so those of the last round are cleared by
        // hand.
        application->getCompositionRoot()->rootView()->setViewControllers({}, false);
        // Starts from the opposite of the expected state, so the check passes only if
        // configureUI() sets it. With two tabs, for example, the bar is hidden first and must come
        // back.
        application->getCompositionRoot()->rootView()->tabBar().setHidden(!c.hidden);
        application->configureUI();
        driver.settle();
        EXPECT_EQ(application->getCompositionRoot()->rootView()->tabBar().isHidden(), c.hidden);
        EXPECT_EQ(application->getCompositionRoot()->rootView()->viewControllers().size(), c.tabs);
    }
    // The missing provider ended the request with a failure the tab bar controller logged and sent.
    const auto events = factory->api("Wendrith").instrumentation->events();
    // The case without a provider runs last, so its event is the last one sent.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name,
              "Tab bar config failed due to to No layout provider is registered as \"UEMProviderService\", version 1");
    // Exactly one, as one of the four cases lacks the provider; a document without tabs does not
    // count as a failure of this kind.
    EXPECT_EQ(factory->api("Wendrith").logger->count("No layout provider", tessaline::LogLevel::error), 1u);
}

TEST_F(CompositionRootTest, ConfiguredNavigationUsesThePluginsRoutersAndScreens) {
    std::vector<std::shared_ptr<TestPlugin>> made;
    application->addPlugins({pluginType("First", &made)});
    const auto root = application->getCompositionRoot();
    // The navigator refers to the plugin navigator weakly and has none until configureUI() has
    // run.
    EXPECT_TRUE(root->navigationService()->pluginNavigator.expired());
    application->configureUI();
    EXPECT_FALSE(root->navigationService()->pluginRouter.expired());
    EXPECT_EQ(root->rootView()->navigator, root->navigationService());
    EXPECT_EQ(root->routers().size(), 1u);

    auto flags = std::make_shared<venhallow::FeatureFlagManager>();
    // Services can still be added after the user interface has been configured, and are found at
    // once.
    application->addServices({{venhallow::FeatureFlagManager::serviceIdentifier(), flags}});
    EXPECT_EQ(application->getService(venhallow::FeatureFlagManager::serviceIdentifier()), flags);

    scope.window()->setRootViewController(application->rootViewController());
    scope.window()->makeKeyAndVisible();
    // Without a layout provider there are no tabs, so one navigation controller is put in by hand;
    // the navigator needs a selected one to push onto.
    root->rootView()->setViewControllers({ui::make<ui::NavigationController>(ui::make<ui::ViewController>())}, false);
    driver.settle();
    // Goes through the plugin's own API and so takes the whole way: wrapper, navigator, router,
    // then the plugin's screens.
    made[0]->api->navigation()->go(tessaline::Record("001", std::nullopt, std::nullopt, {}));
    driver.settle();
    // The record without type passes the wrapper unchanged; the plugin's router makes it an object home,
    // whose screen (titled with its action name) is pushed.
    ASSERT_EQ(made[0]->screens->shown.size(), 1u);
    EXPECT_EQ(made[0]->screens->shown[0]->title(), "home");
    EXPECT_EQ(made[0]->screens->shown[0]->navigationController(), root->rootView()->selectedViewController());
}

TEST_F(CompositionRootTest, MemoryWarningsAreLoggedWhileTheRootExists) {
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    // Posted with no plugins and no user interface configured: the root listens from its
    // construction on.
    center.post(platform::foundation::kApplicationDidReceiveMemoryWarningNotification);
    const auto instrumentation = factory->api("Wendrith").instrumentation;
    auto events = instrumentation->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "OfflineApp Low Memory Warning");
    EXPECT_EQ(events[0].schemaType, tessaline::InstrumentationEvent::SchemaType::error);
    EXPECT_FALSE(events[0].attributes);
    EXPECT_EQ(events[0].page->context, "native");

    std::vector<std::shared_ptr<TestPlugin>> made;
    application->addPlugins({pluginType("First", &made)});
    // Strong pointers taken before the reset, so both objects can still be asked about their state
    // once the root is gone.
    const auto primers = application->getCompositionRoot()->primerProvider();
    const auto navigator = application->getCompositionRoot()->navigationService();
    application.reset();
    center.post(platform::foundation::kApplicationDidReceiveMemoryWarningNotification);
    // Runs what the second warning might have queued, so that a late event would be seen by the
    // count that follows.
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(instrumentation->events().size(), 1u);
    // `made` still holds the plugin and its primer, so the empty list comes from the root's
    // teardown and not from the primer having died.
    EXPECT_TRUE(primers->getPrimers().empty());
    // The navigator outlives the root here, which shows that it does not keep the tab bar
    // controller alive.
    EXPECT_TRUE(navigator->rootView.expired());
}

// What keeps its own API (a registry service, a plugin from addPlugins, one the host made over
// platformAPI) holds the registry and the navigator through it: all of it goes with the root.
TEST_F(CompositionRootTest, DroppingTheRootFreesItsRegistryAPIsAndNavigation) {
    std::vector<std::shared_ptr<TestPlugin>> made;
    auto service = std::make_shared<PeerService>(std::vector<std::string>{"A"});
    application->addServices({{{"A", 1}, service}});
    application->addPlugins({pluginType("First", &made)});
    auto own = std::make_shared<TestPlugin>(application->platformAPI("Own"));
    application->addInitializedPlugins({NamedPlugin{"Own", own}});
    application->configureUI();
    driver.settle();
    // Bound by reference, because a copy of the pointer would keep the root alive beyond the
    // reset. It must not be read after that.
    const auto& root = application->getCompositionRoot();
    const struct {
        const char* name;
        // A weak pointer to const void can watch objects of unrelated types in one table without
        // owning them.
        std::weak_ptr<const void> object;
    } cases[] = {
        {"root", root},
        {"registry", root->serviceProvider()},
        {"navigator", root->navigationService()},
        {"tab bar controller", root->rootView()},
        {"plugin navigator", root->rootView()->pluginNavigator},
        {"service", service},
        {"service's API", service->api},
        {"plugin", made.at(0)},
        {"plugin's API", made.at(0)->api},
        {"host's plugin", own},
        {"host's plugin's API", own->api},
    };
    // The test's own strong pointers have to go first, or the checks would find objects alive only
    // because of these locals.
    made.clear();
    own.reset();
    service.reset();
    application.reset();
    // Work still queued on the main queue may hold some of the objects, so it is run before
    // looking.
    driver.settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry holds the service, the service its API, and the API leads back to the
        // registry. Such a ring does not free itself, so an entry that fails here names a part the
        // root's teardown left connected.
        EXPECT_TRUE(c.object.expired());
    }
}

}  // namespace
}  // namespace wendrith
