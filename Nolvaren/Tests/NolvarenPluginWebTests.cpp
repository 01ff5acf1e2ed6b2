// The runtime plugin's creation over the real runtime service manager and container: the checks in their
// order, what is made and registered, the primers' order in the aggregator and the bridge plugins the
// plugin reports.
#include "Nolvaren/Classes/Domain/Nolvaren.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Corvessa/Container/HybridContainer.h"
#include "Ivrendale/BetaPlatformAPI.h"
#include "Nolvaren/Classes/Domain/Data/VSDKRecordPrimer.h"
#include "Nolvaren/Classes/Domain/NolvarenError.h"
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/NolvarenHostingViewController.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Domain/VSDKQuickActionPrimer.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Nolvaren/Classes/Presentation/Providers/NolvarenViewProvider.h"
#include "Nolvaren/Tests/HostBridgePlugins.h"
#include "Nolvaren/Tests/PrimingDoubles.h"
#include "Nolvaren/Tests/RuntimeWebFixture.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/DestinationController.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/QuickAction.h"
#include "Venhallow/FeatureFlagManager.h"
#include "Wrenmoor/CumulexO11YLogger.h"

namespace nolvaren {
namespace {

// Satisfies the creation's need for a flag service while every flag reads as off.
class NoFlags : public venhallow::FeatureFlagManager {
public:
    bool value(const std::string&) const override { return false; }
};

// A service manager that has lost its bootstrapper.
class ManagerWithoutBootstrapper : public gallowin::GallowinManaging {
public:
    // The manager itself is found in the registry, so the creation gets as far as asking for the
    // bootstrapper and must fail on the null it receives.
    std::shared_ptr<gallowin::VSDKBootstrapper> bootstrapper() const override { return nullptr; }
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override { callback(nullptr, nullptr); }
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override { callback(nullptr, nullptr); }
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override { callback(nullptr, nullptr); }
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override { callback(nullptr, nullptr); }
};

// Sets up a registry in which every service the creation looks for is present. A test then
// replaces single entries, so a failure or a skipped step can be traced to the one entry it
// changed.
class NolvarenPluginWebTest : public testing::RuntimeWebFixture {
protected:
    // The members declared below are initialised before this body runs, so the registry and the
    // services already exist when they are added.
    NolvarenPluginWebTest() {
        registry->add({"GallowinManager", 1}, services);
        registry->add(pellimore::QuickActionService::serviceIdentifier(), quickActions);
        registry->add(venhallow::FeatureFlagManager::serviceIdentifier(), std::make_shared<NoFlags>());
        registry->add(ravensel::ViewProviderService::serviceIdentifier(), viewProviders);
        registry->add(almsbury::DestinationPrimerAggregatorService::serviceIdentifier(), aggregator);
    }
    // Runs before the members are destroyed, so the entries are let go even if something else
    // still holds the registry.
    ~NolvarenPluginWebTest() override { registry->removeAll(); }

    // The parameter hides the member of the same name: the API gets exactly the logger passed in,
    // and a null one makes an API without a logger.
    std::shared_ptr<ivrendale::BetaPlatformAPI> betaAPI(std::shared_ptr<tessaline::Logger> apiLogger) const {
        return std::make_shared<ivrendale::BetaPlatformAPI>(user(), navigation, network, nullptr, nullptr, nullptr,
                                                            std::move(apiLogger), registry, nullptr, primingService);
    }
    static tessaline::User user() {
        return tessaline::User("005A", tessaline::Org("00DA", std::nullopt), "u@example.com", "U", std::nullopt,
                               std::nullopt);
    }
    // Lets the global queue run the aggregator registration.
    std::vector<std::shared_ptr<almsbury::DestinationPriming>> registeredPrimers(std::size_t expected) {
        // The result of the wait is ignored on purpose: after a timeout the caller gets the
        // shorter list and its own comparison fails. Waiting for `>=` also lets a surplus primer
        // show up in that comparison.
        eventually([&] { return aggregator->aggregators().size() >= expected; });
        return aggregator->aggregators();
    }

    std::shared_ptr<testsupport::ScriptedNetwork> network = std::make_shared<testsupport::ScriptedNetwork>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<pellimore::QuickActionService> quickActions = std::make_shared<pellimore::QuickActionService>();
    std::shared_ptr<ravensel::ViewProviderService> viewProviders = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<almsbury::DestinationPrimerAggregatorService> aggregator =
        std::make_shared<almsbury::DestinationPrimerAggregatorService>();
    std::shared_ptr<testing::RecordingPrimingService> primingService =
        std::make_shared<testing::RecordingPrimingService>();
    std::shared_ptr<testsupport::RecordingLogger> apiLogger = std::make_shared<testsupport::RecordingLogger>();
};

// Runs the creation once per case against a set-up that lacks one requirement. Each must throw the
// same error, and the checks after the loop show that none of the attempts left anything behind.
TEST_F(NolvarenPluginWebTest, EachMissingRequirementFailsTheCreationBeforeAnythingIsMade) {
    struct Case {
        std::string name;
        // A function rather than a ready API, because some cases change the registry. The change
        // must happen just before that case's creation, not while the table is being built.
        std::function<std::shared_ptr<tessaline::PlatformAPI>()> api;
    };
    // Unlike `betaAPI`, this lets a case pass null for each requirement. Its `services` parameter
    // is the service provider and hides the fixture's service manager of that name.
    const auto beta = [this](std::shared_ptr<tessaline::Network> net, std::shared_ptr<tessaline::Navigation> nav,
                             std::shared_ptr<tessaline::ServiceProvider> services,
                             std::shared_ptr<ivrendale::PrimingService> priming) {
        return std::make_shared<ivrendale::BetaPlatformAPI>(user(), nav, net, nullptr, nullptr, nullptr, apiLogger,
                                                            services, nullptr, priming);
    };
    const std::vector<Case> cases{
        {"no network", [&] { return beta(nullptr, navigation, registry, primingService); }},
        {"no navigation", [&] { return beta(network, nullptr, registry, primingService); }},
        {"a plain platform API with every service",
         [&] {
             // Network, navigation and registry are all there, but this type takes no priming
             // service, so the creation has to refuse it for its type alone.
             return std::make_shared<tessaline::PlatformAPI>(user(), navigation, network, nullptr, nullptr, nullptr,
                                                             apiLogger, registry);
         }},
        {"no priming service", [&] { return beta(network, navigation, registry, nullptr); }},
        {"no service provider", [&] { return beta(network, navigation, nullptr, primingService); }},
        {"a service manager without bootstrapper",
         [&] {
             // Takes the place of the working manager under the same identifier; the loop puts the
             // working one back after the case.
             registry->add({"GallowinManager", 1}, std::make_shared<ManagerWithoutBootstrapper>());
             return betaAPI(apiLogger);
         }},
        {"a service manager that only hands out services",
         [&] {
             registry->add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(nullptr));
             return betaAPI(apiLogger);
         }},
        {"no quick action service",
         [&] {
             // A null entry stands for a service that is not there.
             registry->add({"QuickActionService", 1}, nullptr);
             return betaAPI(apiLogger);
         }},
        {"flags under version 1",
         [&] {
             // Empties version 0 and offers a working manager under version 1. The creation must
             // still fail, which shows that the version counts in the lookup and not just the
             // name.
             registry->add({"FeatureFlagManager", 0}, nullptr);
             registry->add({"FeatureFlagManager", 1}, std::make_shared<NoFlags>());
             return betaAPI(apiLogger);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto api = c.api();
        try {
            // The constructor is expected to throw, so the failure on the next line is reached
            // only if a plugin was made. An exception of another type is not caught here and fails
            // the test as well.
            Nolvaren plugin(api, std::make_shared<testing::HostBridgePlugins>(), nullptr);
            ADD_FAILURE() << "created";
        } catch (const NolvarenError& error) {
            EXPECT_EQ(error.description(), "missingRequiredApi");
        }
        // Restores the entries that cases replace. Without this, a later case could fail because
        // of an earlier one's missing service and prove nothing about its own.
        registry->add({"GallowinManager", 1}, services);
        registry->add(pellimore::QuickActionService::serviceIdentifier(), quickActions);
        registry->add(venhallow::FeatureFlagManager::serviceIdentifier(), std::make_shared<NoFlags>());
    }
    // The cases use `apiLogger`, so finding the fixture's `logger` still stored means that no
    // failed creation took over the log.
    EXPECT_EQ(NolvarenLogger::providedLogger(), logger);
    EXPECT_TRUE(viewProviders->providers().empty());
    EXPECT_TRUE(primingService->primers.empty());
    // The runtime has not booted here, so a container manager would have logged this line when it
    // was made. A count of zero shows that none was.
    EXPECT_EQ(logger->count("Did not call container bootstrap"), 0u);
    // The condition never holds, so the loop runs for the full 50 ms. Aggregator registration
    // happens on another queue, and checking at once could miss one that is still on its way.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(aggregator->aggregators().empty());
}

// Follows one successful creation through its effects: the registrations, the logger it takes
// over, and the container shared by the navigation and the container manager.
TEST_F(NolvarenPluginWebTest, CreationRegistersTheViewProviderAndBothPrimersInOrder) {
    auto host = std::make_shared<testing::HostBridgePlugins>();
    Nolvaren plugin(betaAPI(apiLogger), host, nullptr);

    ASSERT_EQ(viewProviders->providers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<const NolvarenViewProvider>(viewProviders->providers()[0]), nullptr);
    ASSERT_EQ(primingService->primers.size(), 1u);
    EXPECT_EQ(NolvarenLogger::providedLogger(), apiLogger);
    // Compares the pointers in order: the quick action primer has to come before the record
    // primer. The wait is needed because registration does not finish within the constructor.
    EXPECT_EQ(registeredPrimers(2), (std::vector<std::shared_ptr<almsbury::DestinationPriming>>{
                                        plugin.quickActionPrimer(), plugin.primer()}));

    // Comes from the host's plugin source; the id joins name and version with a dot, here
    // "GeofencingService" and "2.2.0".
    EXPECT_EQ(plugin.cumulexPluginInfo(), (std::vector<CumulexPluginInfo>{{"GeofencingService", "2.2.0"}}));
    EXPECT_EQ(plugin.cumulexPluginInfo()[0].id(), "GeofencingService.2.2.0");
    EXPECT_NE(std::dynamic_pointer_cast<wrenmoor::CumulexO11YLogger>(host->givenLogger), nullptr);
    // Both must hold the same container, or the pages that the navigation makes would show a
    // different one from the container that the manager boots.
    EXPECT_EQ(plugin.nolvarenNavigation()->hybridContainer, plugin.hybridContainerManager()->hybridContainer());
    EXPECT_EQ(plugin.nolvarenNavigation()->navigation, navigation);
    EXPECT_EQ(plugin.navigation(), plugin.nolvarenNavigation());
    // No hybrid page is alive: a bridge plugin's screen is dropped.
    host->givenPresenter(std::make_shared<platform::ui::ViewController>(), true);
    EXPECT_EQ(plugin.nolvarenNavigation()->lastViewController(), nullptr);
    // The line reached `apiLogger`, so the API's logger was already stored when the container
    // manager made its boot check.
    EXPECT_EQ(apiLogger->count("Did not call container bootstrap as VWR is not booted!"), 1u);
}

// Null view provider and aggregator services must not stop the creation, unlike the requirements
// in the first test. The second half shows that the log belongs to the plugin created last, even
// while earlier ones are alive.
TEST_F(NolvarenPluginWebTest, WithoutOptionalServicesNothingIsRegisteredAndALaterPluginTakesTheLog) {
    registry->add(ravensel::ViewProviderService::serviceIdentifier(), nullptr);
    registry->add(almsbury::DestinationPrimerAggregatorService::serviceIdentifier(), nullptr);
    // Made without a host plugin source, hence the empty plugin info below.
    Nolvaren first(betaAPI(apiLogger));
    EXPECT_TRUE(first.cumulexPluginInfo().empty());
    EXPECT_TRUE(viewProviders->providers().empty());
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(aggregator->aggregators().empty());

    auto secondLogger = std::make_shared<testsupport::RecordingLogger>();
    Nolvaren second(betaAPI(secondLogger));
    // Drops what the creations logged, so the count below concerns the new line only.
    apiLogger->clear();
    NolvarenLogger::log("after the second creation", tessaline::LogLevel::info);
    EXPECT_EQ(apiLogger->count("after the second creation"), 0u);
    EXPECT_EQ(secondLogger->count("after the second creation"), 1u);
    // An API without a logger empties the slot instead of leaving the second plugin's logger in
    // it, so the next line goes nowhere.
    Nolvaren third(betaAPI(nullptr));
    NolvarenLogger::log("dropped", tessaline::LogLevel::info);
    EXPECT_EQ(secondLogger->count("dropped"), 0u);
}

}  // namespace
}  // namespace nolvaren

namespace nolvaren {
namespace {

tessaline::AnyDestination destination(const std::string& json) {
    return tessaline::DestinationFactory::create(json, std::nullopt, std::nullopt);
}

// Both arguments are spliced in unquoted, so each must already be a JSON object. "{}" and "{}"
// give {"type":"standard__quickAction","attributes":{},"state":{}}.
std::string quickActionJSON(const std::string& attributes, const std::string& state) {
    return R"({"type":"standard__quickAction","attributes":)" + attributes + R"(,"state":)" + state + "}";
}

// The base constructor fills the registry before `plugin` is built, and `plugin` is destroyed
// before the base destructor empties it. A plugin member therefore finds its services for its
// whole life.
class NolvarenNavigationWebTest : public NolvarenPluginWebTest {
protected:
    NolvarenNavigationWebTest() : plugin(betaAPI(apiLogger), std::make_shared<testing::HostBridgePlugins>(), nullptr) {}

    NolvarenNavigation& nav() { return *plugin.nolvarenNavigation(); }

    Nolvaren plugin;
};

// The page type alone decides, compared with case: "standard__QuickAction" is refused, while the
// right type is claimed even without an action name. `canHandle` and `destinationController` must
// give the same answer in each case.
TEST_F(NolvarenNavigationWebTest, ClaimsOnlyQuickActionPageReferences) {
    const std::vector<std::pair<std::string, bool>> cases{
        {quickActionJSON(R"({"actionName":"Account.view"})", R"({"recordId":"001A"})"), true},
        {R"({"type":"standard__quickAction","attributes":{}})", true},
        {R"({"type":"standard__recordPage","attributes":{"recordId":"001A","actionName":"view"}})", false},
        {R"({"type":"standard__webPage","attributes":{"url":"https://example.test/"}})", false},
        {R"({"type":"standard__QuickAction","attributes":{}})", false},
    };
    for (const auto& [json, claimed] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(nav().canHandle(*destination(json)), claimed);
        EXPECT_EQ(nav().destinationController(*destination(json)).has_value(), claimed);
    }
    // Names the same action as the first case but is not a page reference, so it is refused.
    EXPECT_FALSE(nav().canHandle(tessaline::QuickAction("Account.view", platform::foundation::JSON::object(),
                                                        std::nullopt, std::nullopt, std::nullopt)));
}

// Edit and create open as a modal and the other actions are pushed; of these cases, only the view
// action gets an action bar.
TEST_F(NolvarenNavigationWebTest, PresentationAndActionBarFollowTheActionNameAndIdsComeFromTheState) {
    using Presentation = tessaline::DestinationController::Presentation;
    struct Case {
        std::string attributes;
        std::string state;
        Presentation presentation;
        // No value means no action bar at all; an empty string means a bar whose object type is
        // empty.
        std::optional<std::string> barObjectType;
    };
    // The fourth case puts the ids in the attributes, where they are ignored: the bar exists but
    // its type is "". "Account.recreate" ends in "create" and is still pushed, so a bare suffix
    // match would be wrong.
    const std::vector<Case> cases{
        {R"({"actionName":"Account.edit"})", R"({"objectApiName":"Account","recordId":"001A"})", Presentation::modal,
         std::nullopt},
        {R"({"actionName":"Account.create"})", R"({"objectApiName":"Account"})", Presentation::modal, std::nullopt},
        {R"({"actionName":"Account.view"})", R"({"objectApiName":"Account","recordId":"001A"})", Presentation::push,
         "Account"},
        {R"({"actionName":"Account.view","objectApiName":"Account","recordId":"001A"})", "{}", Presentation::push, ""},
        {R"({"actionName":"Account.LogACall"})", R"({"objectApiName":"Account"})", Presentation::push, std::nullopt},
        {R"({"actionName":"Account.recreate"})", R"({"objectApiName":"Account"})", Presentation::push, std::nullopt},
        {"{}", R"({"objectApiName":"Account"})", Presentation::push, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes + " " + c.state);
        auto screen = nav().destinationController(*destination(quickActionJSON(c.attributes, c.state)));
        ASSERT_TRUE(screen.has_value());
        EXPECT_EQ(screen->preferredPresentation(), c.presentation);
        EXPECT_NE(std::dynamic_pointer_cast<NolvarenHostingViewController>(screen->viewController()), nullptr);
        // The page made by the call above is now the latest live one, which is how the test
        // reaches it behind the hosting screen.
        auto page = nav().lastViewController();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->hybridContainer(), plugin.hybridContainerManager()->hybridContainer());
        // The page gets the host's navigation, not the plugin's own.
        EXPECT_EQ(page->navigation(), navigation);
        const auto& source = page->actionsDataSource();
        // Turns a missing data source into no value, which keeps it apart from a source with an
        // empty type.
        EXPECT_EQ(source ? std::optional(source->objectApiName()) : std::nullopt, c.barObjectType);
        // Without a record id and a data provider, the screen has neither title nor home button.
        EXPECT_EQ(screen->viewController()->title(), std::nullopt);
        EXPECT_EQ(screen->viewController()->navigationItem().rightBarButtonItem(), nullptr);
    }
}

// The navigation must not keep its pages alive: when the latest one goes, the one before it
// becomes the latest again, and with none left the answer is null.
TEST_F(NolvarenNavigationWebTest, BridgePluginsPresentOverTheLatestLivePageOnly) {
    const auto view = destination(quickActionJSON(R"({"actionName":"Account.view"})", R"({"recordId":"001A"})"));
    auto first = nav().destinationController(*view);
    auto firstPage = nav().lastViewController();
    auto second = nav().destinationController(*view);
    EXPECT_NE(nav().lastViewController(), firstPage);
    second.reset();
    EXPECT_EQ(nav().lastViewController(), firstPage);
    // This local pointer and `first` each keep the page alive, so both have to go before the null
    // check.
    firstPage.reset();
    first.reset();
    EXPECT_EQ(nav().lastViewController(), nullptr);
    // With no page left to present over, the call must simply return; the test passes by getting
    // through it.
    nav().present(std::make_shared<platform::ui::ViewController>(), false);
}

// Puts two screens above the root, so that returning to the root can be told from going back by
// one screen.
TEST_F(NolvarenNavigationWebTest, TheHomeButtonReturnsToTheRootOfTheStack) {
    const auto view = destination(quickActionJSON(R"({"actionName":"Account.view"})", R"({"recordId":"001A"})"));
    auto root = std::make_shared<platform::ui::ViewController>();
    auto stack = platform::ui::make<platform::ui::NavigationController>(root);
    auto firstScreen = nav().destinationController(*view)->viewController();
    auto secondScreen = std::dynamic_pointer_cast<NolvarenHostingViewController>(
        nav().destinationController(*view)->viewController());
    stack->setViewControllers({root, firstScreen, secondScreen}, false);
    secondScreen->addHomeNavigationButton();
    ASSERT_NE(secondScreen->navigationItem().rightBarButtonItem(), nullptr);
    // Calls the button's handler directly, in place of a real tap.
    secondScreen->addTapped();
    // Gives the main loop time to finish the change of the stack before it is compared.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(stack->viewControllers(), std::vector<std::shared_ptr<platform::ui::ViewController>>{root});
    // Outside a navigation controller nothing happens.
    secondScreen->addTapped();
}

}  // namespace
}  // namespace nolvaren
