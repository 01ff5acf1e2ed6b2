// The runtime plugin end to end: the fixture application booted from the local HTTPS platform server into
// the plugin's container by the real runtime service manager; the real quick action service and data
// provider against the server; the real aggregator, fed directly and by the offline engine's sync; a test
// navigator showing what the plugin returns. The test drives the record page as a user would, and makes
// the page follow links, toast and fail a route by script.
#include "Nolvaren/Classes/Domain/Nolvaren.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Corvessa/Container/HybridContainer.h"
#include "Gallowin/Domain/Runtime/GallowinAppProtocol.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Ivrendale/BetaPlatformAPI.h"
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/NolvarenHostingViewController.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Nolvaren/Classes/Presentation/Views/NolvarenStatusView.h"
#include "Nolvaren/Tests/HostBridgePlugins.h"
#include "Nolvaren/Tests/PrimingDoubles.h"
#include "Nolvaren/Tests/RuntimeWebFixture.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/Dump.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/TestNavigator.h"
#include "TestSupport/Priming/PrimingAssembly.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Record.h"
#include "Venhallow/FeatureFlagManager.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/ActionBar/NativeActionView.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"

#include <algorithm>
#include <regex>

namespace nolvaren {
namespace {

namespace ui = platform::ui;
using corvessa::RuntimeState;
using platform::foundation::JSON;

// Answers false for any flag name, so the plugin runs with its flags off.
class NoFlags : public venhallow::FeatureFlagManager {
public:
    bool value(const std::string&) const override { return false; }
};

// displayValue is null, so a title such as "Acme" has to be taken from value. The same record text
// is put on the server and, for 001A, seeded into the local store.
std::string account(const std::string& id, const std::string& name) {
    return JSON{{"id", id}, {"apiName", "Account"}, {"fields", {{"Name", {{"value", name}, {"displayValue", nullptr}}}}}}
        .dump();
}

// The quick actions the server offers for records of an object ("All") and its record layout
// ("MasterLayout"): the layout holds view and create actions too, which the bar leaves out.
void serveQuickActions(testsupport::PlatformServer& server) {
    // The object's name is taken from the path, so a request for Account yields Account.view,
    // Account.edit and Account.LogACall. These three names set the sizes of later checks: two
    // records give 6 page references.
    server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/kobjects/([^/]+)/quickActions)"),
              [](const testsupport::RecordedRequest& request) {
                  const auto object = request.decodedMatch(1);
                  auto actions = JSON::array();
                  for (const auto& name : {"view", "edit", "LogACall"})
                      actions.push_back({{"label", name}, {"name", object + "." + name}, {"type", "VelmoraWebComponent"}});
                  return testsupport::ServerResponse::json(actions.dump());
              });
    // The object is read from the query text, from a condition such as SourceEntity = 'Account'; a
    // query without one is answered for Account.
    server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/query/?)"), [](const testsupport::RecordedRequest& request) {
        const auto query = request.queryValue("q").value_or("");
        std::smatch match;
        // match keeps iterators into the searched string, so query has to be a named string that
        // outlives it.
        std::regex_search(query, match, std::regex(R"(SourceEntity\s*=\s*'([^']*)')"));
        const std::string object = match.size() > 1 ? match[1].str() : "Account";
        auto records = JSON::array();
        // Seven actions go out; without view and create the bar's data source is left with five,
        // in this order.
        for (const auto& [name, label] : std::vector<std::pair<std::string, std::string>>{
                 {"view", "View"}, {"create", "New"}, {"LogACall", "Log a Call"}, {"PlanVisit", "Plan Visit"},
                 {"SendNote", "Send Note"}, {"Call", "Call"}, {"Email", "Email"}}) {
            records.push_back({{"ActionListContext", "Record"}, {"ApiName", object + "." + name}, {"Label", label},
                               {"Subtype", "VelmoraWebComponent"}, {"Type", "QuickAction"}});
        }
        return testsupport::ServerResponse::json(
            JSON{{"totalSize", records.size()}, {"done", true}, {"records", records}}.dump());
    });
}

// The server's answer to the record's edit: a draft-error body with a record error and a field error.
constexpr const char* kEditedRecordPath = "/services/data/v58.0/ui-api/records/001A";
// The messages hold bold tags and an escaped ampersand, and the drawer is expected to show
// neither: its rows read "Name is required" and "Phone & fax differ". One is a record error and
// the other a field error, so both places in the body have to be read to get two rows.
constexpr const char* kDraftErrorBody =
    R"([{"output":{"errors":[{"message":"Name is <b>required</b>","errorCode":"REQUIRED_FIELD_MISSING"}],)"
    R"("fieldErrors":{"Phone":[{"field":"Phone","fieldLabel":"Phone","message":"Phone &amp; fax differ"}]}}}])";

// The record page with its title and home button, the strip of the failed draft, the bar and the
// collapsed drawer.
constexpr const char* kRecordPage = R"(Window 390x844
  NavigationController > top: NolvarenHostingViewController "Acme"
    NavigationBar @0,0 390x44
      right: BarButtonItem image List Home
    HostingView > NolvarenView > GeometryReader bg #F3F2F2
      ZStack
        VStack(leading, 0)
          Representable(NolvarenViewControllerWrapper)
          Spacer
        VStack(leading, 0)
          Spacer
          VStack(center, 6) [draft_error_drawer] bg #BA0517
            HStack(center, 8)
              Image "error" #FFFFFF
              Text "Errors in this record" 16 bold #FFFFFF
              Spacer
              Button [draft_error_toggle] "Show"
                Text "Show" 16 #FFFFFF
            VStack(center, 5)
              HStack(top) [draft_error_row]
                Circle
                Text "Name is required" #BA0517 16
                Spacer
              HStack(top) [draft_error_row]
                Circle
                Text "Phone & fax differ" #BA0517 16
                Spacer
            Spacer
      NolvarenViewController bg #F3F2F2
        StackView bg #00000000
          View bg #00000000
            NolvarenStatusView bg #FFFFFF
              StackView
                ImageView image info
                Label "Last updated <time>"
          NativeActionBarView [quorvane1:actionBar] bg #F3F2F2
            ScrollView
              View
                NativeActionView [quorvane1:actionBar:Log a Call]
                  ImageView
                  Label "Log a Call"
                  Button a11y "Log a Call"
                NativeActionView [quorvane1:actionBar:Plan Visit]
                  ImageView
                  Label "Plan Visit"
                  Button a11y "Plan Visit"
                NativeActionView [quorvane1:actionBar:Send Note]
                  ImageView
                  Label "Send Note"
                  Button a11y "Send Note"
                NativeActionView [quorvane1:actionBar:More]
                  ImageView
                  Label "MORE_TITLE"
                  Button a11y "MORE_TITLE"
                NativeActionView [quorvane1:actionBar:Email]
                  ImageView
                  Label "Email"
                  Button
          HybridViewController @0,0 390x844
)";

tessaline::AnyDestination destination(const std::string& json) {
    return tessaline::DestinationFactory::create(json, std::nullopt, std::nullopt);
}

// The base fixture provides the server, the loop, the runtime services and the bootstrapper used
// here; this class adds the plugin's surroundings. Its constructor just wires them, and plugin
// stays null until start(), so helpers that reach into the plugin, such as containerState(),
// shownText() and runInPage(), may be called only after it.
class RuntimePluginEndToEndTest : public testing::RuntimeWebFixture {
protected:
    RuntimePluginEndToEndTest() {
        // Replaces the process-wide path source, which the destructor resets. The path starts out
        // unsatisfied, and a test moves it with setPath().
        platform::net::setPathSource(path);
        seedStore();
        serveQuickActions(server);
        server.putRecord("001A", account("001A", "Acme"));
        server.putRecord("001B", account("001B", "Bolt"));
        registry->add({"GallowinManager", 1}, services);
        quickActions->configure(api);
        registry->add(pellimore::QuickActionService::serviceIdentifier(), quickActions);
        registry->add(venhallow::FeatureFlagManager::serviceIdentifier(), std::make_shared<NoFlags>());
        registry->add(ravensel::ViewProviderService::serviceIdentifier(), viewProviders);
        registry->add(almsbury::DestinationPrimerAggregatorService::serviceIdentifier(), aggregator);
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
        dataProvider->configureWithService(services);
        registry->add(gallowin::DastrelDataProvider::serviceIdentifier(), dataProvider);
    }
    // The plugin goes first, while the window, navigator and registered services are still alive.
    // Emptying the registry next drops its hold on services that were themselves given the api,
    // which in turn was built on the registry.
    ~RuntimePluginEndToEndTest() override {
        plugin.reset();
        registry->removeAll();
        platform::net::resetPathSource();
    }

    // Boots the runtime, creates the plugin, and waits for its container's page.
    void start() {
        // The order matters: the runtime is booted and the window shown before the plugin is made,
        // and its navigation is added before a test can ask the navigator for a page. The last
        // wait is for the container's own runtime, which is checked separately from the
        // bootstrapper. The function returns void because the ASSERT_ macros return without a
        // value.
        ASSERT_EQ(bootRuntime(), "none");
        ASSERT_TRUE(eventually([&] { return bootstrapper()->isVWRBootstrapped(); }));
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        plugin = std::make_unique<Nolvaren>(api, host, nullptr);
        navigator->addPluginNavigation(plugin->navigation());
        ASSERT_TRUE(eventually([&] { return containerState() == RuntimeState::Kind::ready; }));
    }
    RuntimeState::Kind containerState() const {
        return plugin->hybridContainerManager()->hybridContainer()->runtimeController()->state().kind;
    }
    // The record in the store the manager opens at boot, so that its offline edit applies to it.
    void seedStore() {
        const auto folder = root.path() / "records";
        std::filesystem::create_directories(folder);
        // The folder and the key have to match those the manager uses, or it would not see this
        // row. The store is a local, so this handle is let go before start() boots the runtime.
        auto store = dastrel::SQLiteStore::open(
            {folder, dastrel::SQLiteStore::EncryptionOption::key([](auto) { return std::string(32, '\x2B'); })});
        testsupport::FixtureRecordWorker::putRows(
            *store, {{testsupport::FixtureRecordWorker::recordKey("001A"), account("001A", "Acme")}});
    }
    // Edits the record offline through the worker, then uploads the draft, which the server refuses with
    // the draft-error body: the queue keeps a failed draft for the record.
    void failAnEdit() {
        // The refusal has to be in place before the queue uploads the draft; the body of this 400
        // answer is what the drawer's rows are later made from.
        server.on("PATCH", kEditedRecordPath, [](const auto&) {
            return testsupport::ServerResponse{400, kDraftErrorBody, "application/json", {}};
        });
        std::shared_ptr<dastrel::DataServiceProtocol> dataService;
        // The service is expected at once, without a wait, unlike the draft queue below, whose
        // answer is polled for.
        services->requestDataService([&](auto service, auto) { dataService = service; });
        ASSERT_NE(dataService, nullptr);
        // 0 is pending, 1 success and 2 failure. Waiting for any non-zero value lets a failed edit
        // be reported as such and not as a timeout; the value is atomic because the result may
        // come on another thread.
        std::atomic<int> edited{0};
        dataService->invokeAdapter("updateRecord", R"({"recordId":"001A","fields":{"Phone":"555 0199"}})",
                                   [&](dastrel::AdapterResult result) { edited = result.isSuccess() ? 1 : 2; });
        ASSERT_TRUE(eventually([&] { return edited.load() != 0; }));
        ASSERT_EQ(edited.load(), 1);
        std::shared_ptr<dastrel::DraftQueue> queue;
        std::atomic<bool> queueAnswered{false};
        // queue is a plain pointer, so it is written before the atomic flag and read only after
        // the flag is seen; swapping the two lines would let the test read it too early. The flag
        // also tells an answer without a queue from no answer.
        services->requestDraftQueue([&](auto found, auto) {
            queue = found;
            queueAnswered = true;
        });
        ASSERT_TRUE(eventually([&] { return queueAnswered.load(); }));
        ASSERT_NE(queue, nullptr);
        std::atomic<bool> processed{false};
        // Only the end of the processing is awaited; its result is ignored here, since the refusal
        // is checked later through the drawer's rows.
        queue->processNextAction([&](auto) { processed = true; });
        ASSERT_TRUE(eventually([&] { return processed.load(); }));
    }
    // The window as a person reads it, hosting views' trees in place (short form), with the strip's time
    // (which moves with the clock) left out.
    std::string screenDump() const {
        // The callback returns nullopt for ordinary views, which are then dumped in the usual way,
        // and the declarative tree for a hosting view.
        auto text = ui::testing::dump(*window, [](const ui::View& view) -> std::optional<std::string> {
            const auto* hosting = dynamic_cast<const platform::declarative::HostingView*>(&view);
            if (!hosting) return std::nullopt;
            return platform::declarative::dump(hosting->host(), {.modifiers = false});
        });
        return std::regex_replace(text, std::regex(R"("Last updated [^"]*")"), R"("Last updated <time>")");
    }
    // Shows the top screen of the stack: loads its view and lets it appear.
    std::shared_ptr<ui::ViewController> showTop() {
        auto top = stack->topViewController();
        top->view();
        return top;
    }
    std::string shownText() {
        // The script falls back to an object with empty text, and a failed script or a result that
        // is not a string also gives "". A page that has not been routed therefore fails a
        // comparison without an exception. The text is that of the container's web view, whichever
        // page is using it.
        auto value = platform::web::testing::runScript(
            loop, *plugin->hybridContainerManager()->hybridContainer()->webView(),
            "(document.querySelector('main[vwr-root]') || {textContent: ''}).textContent");
        return value.isSuccess() && value.value().is_string() ? value.value().get<std::string>() : "";
    }
    void runInPage(const std::string& script) {
        ASSERT_TRUE(platform::web::testing::runScript(loop, *plugin->hybridContainerManager()->hybridContainer()->webView(),
                                                      script)
                        .isSuccess())
            << script;
    }
    // Lists `count` Account records for priming ("Account-1", ...) and puts each in the record table, so
    // that record requests for it find it.
    void putPrimingRecords(long count) {
        // The list request is handed to the server directly, without the network, and has to be
        // accepted with 200. The ids start at 1 and match the record table: a count of 2 puts
        // Account-1 and Account-2.
        testsupport::RecordedRequest request;
        request.method = "PUT";
        request.path = "/test/priming/records";
        request.body = JSON{{"types", {{"Account", count}}}, {"pageSize", 50}}.dump();
        ASSERT_EQ(server.answerDirectly(std::move(request)).status, 200);
        for (long index = 1; index <= count; ++index) {
            const auto id = "Account-" + std::to_string(index);
            server.putRecord(id, account(id, "Account " + std::to_string(index)));
        }
    }
    // How many requests for the record quick actions ("All") and for the layout's ("MasterLayout") the
    // server has received.
    std::pair<std::size_t, std::size_t> quickActionFetches() const {
        // The counts cover all requests the server has kept, so callers compare the values before
        // and after a step.
        std::pair<std::size_t, std::size_t> fetches;
        for (const auto& request : server.requests()) {
            if (std::regex_search(request.path, std::regex(R"(/kobjects/[^/]+/quickActions$)"))) ++fetches.first;
            if (std::regex_search(request.path, std::regex(R"(/query/?$)"))) ++fetches.second;
        }
        return fetches;
    }
    // The id of the latest transaction started with the event `name`.
    std::optional<std::string> transactionOf(const std::string& name) const {
        // Transactions are numbered from 1 in the order they started, so the event at started[2]
        // belongs to "transaction-3". The search runs backwards to find the latest, with index one
        // above the element so that the unsigned counter can stop at 0.
        const auto started = instrumentation->started();
        for (auto index = started.size(); index > 0; --index)
            if (started[index - 1].name == name) return "transaction-" + std::to_string(index);
        return std::nullopt;
    }
    // The schema data of the event that stopped `transaction`; empty when it stopped without one.
    JSON stopEventData(const std::string& transaction) const {
        // An empty object also stands for a transaction that has not stopped yet, which lets a
        // caller poll until the data is there.
        for (const auto& [id, event] : instrumentation->stoppedWithEvent())
            if (id == transaction && event && event->attributes) return event->attributes->at("schemaData");
        return JSON::object();
    }
    // The schema data of each "Destination Priming" event, with its transaction, oldest first.
    std::vector<std::pair<JSON, std::optional<std::string>>> primingEvents() const {
        std::vector<std::pair<JSON, std::optional<std::string>>> events;
        for (const auto& [event, transaction] : instrumentation->eventsInTransaction())
            if (event.name == "Destination Priming") events.emplace_back(event.attributes->at("schemaData"), transaction);
        return events;
    }
    std::vector<std::string> barLabels(const NolvarenViewController& page) {
        std::vector<std::string> labels;
        for (const auto& action : page.actionBar()->getActionViews())
            labels.push_back(action->label() ? action->label()->text().value_or("") : "");
        return labels;
    }

    // Unsatisfied concerns the simulated path only: the runtime still boots from the local server
    // before the test makes the path satisfied.
    std::shared_ptr<platform::net::ManualPathSource> path = std::make_shared<platform::net::ManualPathSource>(
        platform::net::NetworkPath{platform::net::PathStatus::unsatisfied});
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ui::Window> window = ui::make<ui::Window>(ui::Rect{{0, 0}, {390, 844}});
    std::shared_ptr<ui::ViewController> home = ui::make<ui::ViewController>();
    // home is the bottom of the stack, so one pushed page makes 2 controllers and a second one 3.
    std::shared_ptr<ui::NavigationController> stack = ui::make<ui::NavigationController>(home);
    std::shared_ptr<testsupport::TestNavigator> navigator = std::make_shared<testsupport::TestNavigator>(stack);
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testing::RecordingPrimingService> primingService =
        std::make_shared<testing::RecordingPrimingService>();
    std::shared_ptr<ivrendale::BetaPlatformAPI> api = std::make_shared<ivrendale::BetaPlatformAPI>(
        tessaline::User("005A", tessaline::Org("00DA", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        navigator, std::make_shared<outside::tessalineimplementation::NetworkProvider>(),
        std::make_shared<testsupport::InMemoryCache>(), instrumentation, nullptr, logger, registry, nullptr,
        primingService);
    std::shared_ptr<pellimore::QuickActionService> quickActions = std::make_shared<pellimore::QuickActionService>();
    std::shared_ptr<ravensel::ViewProviderService> viewProviders = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<almsbury::DestinationPrimerAggregatorService> aggregator =
        std::make_shared<almsbury::DestinationPrimerAggregatorService>();
    std::shared_ptr<gallowin::DastrelDataProvider> dataProvider = std::make_shared<gallowin::DastrelDataProvider>();
    std::shared_ptr<testing::HostBridgePlugins> host = std::make_shared<testing::HostBridgePlugins>();
    std::unique_ptr<Nolvaren> plugin;
};

// One scenario whose steps build on each other: the depth of the stack, the log lines and the
// requests accumulate, so moving or dropping a step changes the numbers expected by later ones.
// Several steps therefore take a value beforehand and compare against it afterwards.
TEST_F(RuntimePluginEndToEndTest, RuntimePluginEndToEndOpensARecordPageAnswersItsPageAndPrimesQuickActions) {
    start();
    // The draft is made to fail while the path is unsatisfied and before the page opens, so the
    // record page finds it already in the queue.
    failAnEdit();
    path->setPath({platform::net::PathStatus::satisfied});

    // The record's view page through the navigation: pushed, routed, titled with the record's name.
    navigator->go(*destination(
        R"({"type":"standard__quickAction","attributes":{"actionName":"Account.view"},"state":{"recordId":"001A","objectApiName":"Account"}})"));
    auto screen = std::dynamic_pointer_cast<NolvarenHostingViewController>(stack->topViewController());
    ASSERT_NE(screen, nullptr);
    showTop();
    // screen is the declarative host on the stack and page the view controller wrapped inside it;
    // the title belongs to the first, the route, bar and status view to the second.
    auto page = plugin->nolvarenNavigation()->lastViewController();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(eventually([&] { return page->navigationIsSucess() == true; }));
    // The page's text is the type, action name and record id run together, so this one string
    // shows that all three reached the runtime.
    EXPECT_EQ(shownText(), "standard__quickActionAccount.view001A");
    ASSERT_TRUE(eventually([&] { return screen->title() == std::optional<std::string>("Acme"); }))
        << screen->title().value_or("<none>");
    EXPECT_NE(screen->navigationItem().rightBarButtonItem(), nullptr);

    // The failed draft shows in the strip and in the drawer, which opens and closes.
    ASSERT_TRUE(eventually([&] { return page->statusViewWrapper() && !page->statusViewWrapper()->isHidden(); }));
    EXPECT_TRUE(page->statusView()->messageView()->text().value_or("").starts_with("Last updated "));
    platform::foundation::ManualClock driverClock;
    platform::declarative::Driver drawer(screen->host(), driverClock);
    // One row comes from the record error and one from the Phone field error in the server's
    // answer.
    ASSERT_TRUE(eventually([&] { return drawer.findAll("draft_error_row").size() == 2; }));
    std::vector<std::string> messages;
    for (const auto& row : drawer.findAll("draft_error_row")) messages.push_back(drawer.text(row));
    EXPECT_EQ(messages, (std::vector<std::string>{"Name is required", "Phone & fax differ"}));
    EXPECT_EQ(drawer.text(drawer.find("draft_error_toggle")), "Show");
    drawer.tap(drawer.find("draft_error_toggle"));
    EXPECT_EQ(drawer.text(drawer.find("draft_error_toggle")), "Hide");
    // Closed again, because the dump below expects the drawer with Show.
    drawer.tap(drawer.find("draft_error_toggle"));
    EXPECT_EQ(drawer.text(drawer.find("draft_error_toggle")), "Show");
    // The dump needs the bar filled in. Its five views are three actions, More and Email: More
    // stands at index 3, where Call, the fourth action, would be, so Call is reached through the
    // sheet.
    ASSERT_TRUE(eventually([&] { return page->actionBar()->getActionViews().size() == 5; }));
    EXPECT_EQ(screenDump(), kRecordPage);

    // The bar shows the layout's actions without view and create, then More.
    ASSERT_NE(page->actionBar(), nullptr);
    // The data source has five as well, but a different five: the seven layout actions without
    // view and create, with Call and without More.
    ASSERT_TRUE(eventually([&] { return page->actionsDataSource()->numberOfActions() == 5; }));
    ASSERT_TRUE(eventually([&] { return !page->actionBar()->getActionViews().empty(); }));
    std::vector<std::string> names;
    for (const auto& model : page->actionsDataSource()->actionModels()) names.push_back(model.devNameOrId());
    EXPECT_EQ(names, (std::vector<std::string>{"Account.LogACall", "Account.PlanVisit", "Account.SendNote",
                                               "Account.Call", "Account.Email"}));

    // More opens the sheet of every action; a row there opens its quick action for the record.
    auto bar = page->actionBar();
    ASSERT_EQ(bar->moreActionIndex(), 3);
    bar->didSelectImage(*bar->getActionViews()[3]);
    auto sheet = std::dynamic_pointer_cast<yarrowel::MoreActionsViewController>(page->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    // Loads the view, so that the table exists before its rows are asked for.
    sheet->view();
    ASSERT_EQ(sheet->numberOfRows(*sheet->table(), 0), 5);
    const auto asked = navigator->visits().size();
    // Section 0, row 4 is the fifth action, Email. The count of visits was taken before the tap,
    // so the wait ends when one more has been added.
    sheet->didSelectRow(*sheet->table(), {0, 4});
    ASSERT_TRUE(eventually([&] { return navigator->visits().size() == asked + 1; }));
    EXPECT_EQ(navigator->pageReferences().back(),
              (JSON{{"type", "standard__quickAction"},
                    {"attributes", {{"actionName", "Account.Email"}}},
                    {"state", {{"recordId", "001A"}, {"objectApiName", "Account"}}}}));
    // Home, the record page and the Email page. The pop without animation brings the stack back to
    // 2, so the next push can be checked against 3 again.
    ASSERT_EQ(stack->viewControllers().size(), 3u);
    stack->pop(false);

    // An entry of the bar opens its quick action, pushed by the navigator, and routes the container.
    bar->didSelectImage(*bar->getActionViews()[0]);
    // No wait is needed: an entry of the bar reaches the navigator before didSelectImage returns,
    // unlike a row of the sheet, whose visit is polled for.
    EXPECT_EQ(navigator->pageReferences().back(),
              (JSON{{"type", "standard__quickAction"},
                    {"attributes", {{"actionName", "Account.LogACall"}}},
                    {"state", {{"recordId", "001A"}, {"objectApiName", "Account"}}}}));
    ASSERT_EQ(stack->viewControllers().size(), 3u);
    showTop();
    // Asked for again, since the navigation now answers with the page just pushed, while page
    // still refers to the record page.
    auto actionPage = plugin->nolvarenNavigation()->lastViewController();
    ASSERT_NE(actionPage, page);
    ASSERT_TRUE(eventually([&] { return actionPage->navigationIsSucess() == true; }));
    EXPECT_EQ(shownText(), "standard__quickActionAccount.LogACall001A");
    EXPECT_EQ(actionPage->actionBar(), nullptr);

    // The page's link to another host and its toast reach the navigator.
    navigator->clear();
    // The visits were cleared just before, so the link and the toast are the two visits counted
    // below.
    runInPage(R"(fixture.navigate(JSON.stringify({type: "standard__webPage", attributes: {url: "https://other.example.test/a"}}), false); 1)");
    runInPage(R"(fixture.toast({title: "t", message: "Saved {0}", messageData: [{label: "Acme"}], variant: "info", mode: "dismissible"}); 1)");
    ASSERT_TRUE(eventually([&] { return navigator->visits().size() == 2; }));
    ASSERT_EQ(navigator->links().size(), 1u);
    EXPECT_EQ(navigator->links()[0].absoluteString(), "https://other.example.test/a");
    EXPECT_EQ(navigator->pageReferences()[1].at("type"), "native__displayToast");
    // The placeholder {0} is filled from messageData, and the filled message becomes the title of
    // the toast in place of "t".
    EXPECT_EQ(navigator->pageReferences()[1].at("attributes").at("title"), "Saved Acme");

    // The runtime's idle reports reach the last page that loaded, and stop its Navigation once.
    const auto actionNavigation = actionPage->navRootID();
    // Read before the idle reports, because the id is cleared when the navigation stops.
    ASSERT_TRUE(actionNavigation.has_value());
    EXPECT_EQ(bootstrapper()->app()->onIdleProvider(), actionPage);
    bootstrapper()->app()->onIdle(1);
    ASSERT_TRUE(eventually([&] { return !actionPage->navRootID(); }));
    bootstrapper()->app()->onIdle(2);
    // The condition is never true, so the loop runs for the full 50 milliseconds; a second stop
    // caused by the second report would have time to be recorded and counted.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    std::size_t stops = 0;
    for (const auto& [id, event] : instrumentation->stoppedWithEvent()) {
        if (id != *actionNavigation) continue;
        ++stops;
        EXPECT_EQ(event->attributes->at("schemaData").at("isSuccess"), true);
    }
    EXPECT_EQ(stops, 1u);

    // A page that asks to be replaced by one the runtime cannot route ends on the not-found page.
    runInPage(R"(fixture.navigate(JSON.stringify({type: "fixture__missing", attributes: {}, state: {}}), true); 1)");
    showTop();
    // The wait looks for the not-found page among the visits and returns its replace flag, so a
    // not-found page pushed on top would not satisfy it.
    ASSERT_TRUE(eventually([&] {
        for (const auto& visit : navigator->visits())
            if (visit.pageReference && visit.pageReference->at("type") == "rvl/404") return visit.replace;
        return false;
    }));

    // A module invalidation re-boots the container with a fresh download.
    const auto manifests = manifestRequests();
    bootstrapper()->onModuleInvalidation("c/recordView");
    // The new manifest request is awaited before the state, because the container may still be
    // ready from the previous boot and the second wait would then pass too soon.
    ASSERT_TRUE(eventually([&] { return manifestRequests() == manifests + 1; }));
    ASSERT_TRUE(eventually([&] { return containerState() == RuntimeState::Kind::ready; }));

    // A record without a name: its screen gets no title, and still its home button.
    server.putRecord("001C", R"({"id":"001C","apiName":"Account","fields":{"Phone":{"value":"555","displayValue":null}}})");
    navigator->go(*destination(
        R"({"type":"standard__quickAction","attributes":{"actionName":"Account.view"},"state":{"recordId":"001C","objectApiName":"Account"}})"));
    auto unnamed = std::dynamic_pointer_cast<NolvarenHostingViewController>(stack->topViewController());
    ASSERT_NE(unnamed, nullptr);
    // A title that never comes cannot be waited for, so the home button's arrival decides when its
    // absence is checked.
    ASSERT_TRUE(eventually([&] { return unnamed->navigationItem().rightBarButtonItem() != nullptr; }));
    EXPECT_EQ(unnamed->title(), std::nullopt);

    // A priming request through the aggregator primes the quick-action pages through both primers.
    std::optional<platform::foundation::Result<void>> primed;
    // The record primer does the work here, as the quick-action primer passes over a list that
    // begins with a record. One prefetch line covers both records.
    aggregator->prime({tessaline::Record("001A", "Account", std::nullopt, std::nullopt),
                       tessaline::Record("001B", "Account", std::nullopt, std::nullopt)},
                      "sync-1", [&](auto result) { primed = std::move(result); });
    ASSERT_TRUE(eventually([&] { return primed.has_value(); }));
    EXPECT_TRUE(primed->isSuccess()) << (primed->error() ? primed->error()->description() : "");
    EXPECT_EQ(logger->count("Primer will now pre-fetch "), 1u);
    primed.reset();
    // Here the roles are reversed: the record primer finds no typed record and succeeds at once,
    // and the quick-action primer prefetches the one page.
    aggregator->prime({destination(R"({"type":"standard__quickAction","attributes":{"actionName":"Account.edit"},"state":{"recordId":"001B","objectApiName":"Account"}})")},
                      "sync-1", [&](auto result) { primed = std::move(result); });
    ASSERT_TRUE(eventually([&] { return primed.has_value(); }));
    EXPECT_TRUE(primed->isSuccess()) << (primed->error() ? primed->error()->description() : "");
    EXPECT_EQ(logger->count("Primer will now pre-fetch "), 2u);
    // Two records times the three server actions make 6, and the single edit page makes 7.
    EXPECT_EQ(logger->count("Address Status completed Account."), 7u);

    // An engine sync hands the server's priming records to the aggregator: the record primer prefetches
    // the quick-action pages of each record through the worker, the quick-action primer passes the record
    // destinations over, and the sync ends with every record's identifier kept for the next delta.
    const auto prefetchRuns = logger->count("Primer will now pre-fetch ");
    // The logger, the instrumentation and the server keep what earlier steps left, so the checks
    // below use these starting values.
    const auto linesBefore = logger->messages().size();
    const auto primingEventsBefore = primingEvents().size();
    const auto fetchesBefore = quickActionFetches();
    putPrimingRecords(2);
    auto engine = quintarel::QuintarelPrimer::make();
    engine->configure(api);
    const auto syncEnd = testsupport::PrimingAssembly::startSync(*engine);
    ASSERT_TRUE(eventually([&] { return syncEnd->ended(); }));
    const auto syncTransaction = transactionOf("PackletSync");
    ASSERT_TRUE(syncTransaction.has_value());
    // The transaction's stop may be recorded a moment after the sync's end.
    EXPECT_TRUE(eventually([&] { return !stopEventData(*syncTransaction).empty(); }));
    EXPECT_EQ(stopEventData(*syncTransaction).value("isSuccess", false), true);
    EXPECT_EQ(engine->primerStatus().kind(), quintarel::PrimingStatus::Kind::Completed);
    const auto accountProgress = engine->progressStatus()->objects.get().at("Account");
    EXPECT_EQ(accountProgress->primingStatus.get().kind(), quintarel::PrimingStatus::Kind::Completed);
    EXPECT_EQ(accountProgress->recordsCompleted.get(), 2);
    std::vector<std::string> primedIds;
    for (const auto& identifier : engine->primedIds()->records.at("Account")) primedIds.push_back(identifier.id);
    // Sorted so that the check does not depend on the order in which the records were primed.
    std::sort(primedIds.begin(), primedIds.end());
    EXPECT_EQ(primedIds, (std::vector<std::string>{"Account-1", "Account-2"}));
    // One more of each kind, not two: both records are of type Account and share the fetch.
    EXPECT_EQ(quickActionFetches(), std::make_pair(fetchesBefore.first + 1, fetchesBefore.second + 1));
    EXPECT_EQ(logger->count("Primer will now pre-fetch "), prefetchRuns + 1);
    std::vector<std::string> addressLines;
    const auto lines = logger->messages();
    // Starts at the number of lines logged before the sync, so address lines from the earlier
    // priming requests are left out.
    for (auto line = lines.begin() + static_cast<std::ptrdiff_t>(linesBefore); line != lines.end(); ++line)
        if (line->starts_with("Address Status ")) addressLines.push_back(*line);
    std::sort(addressLines.begin(), addressLines.end());
    // Byte order puts the capital L of LogACall before edit and view. The trailing space is part
    // of the logged line.
    EXPECT_EQ(addressLines, (std::vector<std::string>{
                                "Address Status completed Account.LogACall-Account-1 ",
                                "Address Status completed Account.LogACall-Account-2 ",
                                "Address Status completed Account.edit-Account-1 ",
                                "Address Status completed Account.edit-Account-2 ",
                                "Address Status completed Account.view-Account-1 ",
                                "Address Status completed Account.view-Account-2 ",
                            }));
    const auto events = primingEvents();
    ASSERT_EQ(events.size(), primingEventsBefore + 1);
    // The event belongs to the sync's own transaction, which ties the priming to the PackletSync
    // that caused it.
    EXPECT_EQ(events.back().second, syncTransaction);
    EXPECT_EQ(events.back().first["isSuccess"], true);
    EXPECT_EQ(events.back().first["totalRecords"], 2);
    EXPECT_EQ(events.back().first["totalPageRefs"], 6);
    EXPECT_EQ(events.back().first["objectsList"], JSON::array({"Account"}));
}

}  // namespace
}  // namespace nolvaren
