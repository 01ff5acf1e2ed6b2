#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/MainLoop.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "Tarvelle/Tests/LoginScreen.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/HostRunner/WindowScreens.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVApplication;
using platform::foundation::JSON;

constexpr const char* kDraftsTab = "Drafts";
constexpr const char* kToolsTab = "Tools";

// The queue controls and the drafts list holding the two edited records' drafts, paused.
constexpr const char* kTwoDraftsPaused = R"dump(  UVMMap > DraftControlView > VStack
    HStack
      StyledButton > HStack
        Button "Start queue" bg #0176D3 #FFFFFF
          HStack headline
            Image "play_button"
            Text "Start queue"
      Spacer
      Button [delete-all-button] "Delete all"
        Text "Delete all" subheadline #0176D3
    HStack
      Text [num-draft-items] "Drafts in the queue: 2" 14 #181818
  UVMMap > DraftsListView > NavigationStack
    VStack [listview-drafts] bg #FFFFFF title "Drafts" inline
      ScrollView
        LazyVStack(leading, 0)
          Group
            VStack(leading, 0)
              LazyVStack(leading, 0)
                Link "Edited record Account"
                  HStack
                    UVMMap > RVLRowView > HStack(top)
                      VStack(leading, 0) [row_<draft 1>] 14
                        Text "Edited record" 14 semibold #181818
                        Spacer
                        Text "Account" #747474
                      Spacer
                    Spacer
                    Image "chevron.right" #8E8E93
              Rectangle
          Group
            VStack(leading, 0)
              LazyVStack(leading, 0)
                Link "Edited record Account"
                  HStack
                    UVMMap > RVLRowView > HStack(top)
                      VStack(leading, 0) [row_<draft 2>] 14
                        Text "Edited record" 14 semibold #181818
                        Spacer
                        Text "Account" #747474
                      Spacer
                    Spacer
                    Image "chevron.right" #8E8E93
)dump";

// The detail of the draft whose upload the server refused.
constexpr const char* kRefusedDraftDetail =
    R"dump(    DraftDetailView title "Account" > ZStack title "Draft details"
      ScrollView
        VStack(leading)
          HStack(top)
            HStack(top)
              VStack(leading)
                Text "Record ID" subheadline
                Text "Change" subheadline
                Text "Object" subheadline
                Text "Error" subheadline #FF3B30
              VStack(leading)
                Text "001B" subheadline
                Text "Edited record" subheadline
                Text "Account" subheadline
                Text "[{"errorCode":"INVALID_FIELD","message":"Phone is invalid"}]" subheadline #FF3B30
            Spacer
          VStack(leading)
            Divider
            Text "Draft" headline
            Text "{
  "error": {
    "bodyString": "[{\"errorCode\":\"INVALID_FIELD\",\"message\":\"Phone is invalid\"}]",
    "headers": {
      "Content-Encoding": "br",
      "Content-Length": "64",
      "Content-Type": "application/json",
      "Keep-Alive": "timeout=1, max=100"
    },
    "ok": false,
    "status": 400,
    "statusText": "Bad Request"
  },
  "id": "<draft 2>",
  "metadata": {
    "DASTREL_ACTION_METADATA_API_NAME": "Account"
  },
  "operationType": "update",
  "state": "error",
  "targetId": "001B",
  "timestamp": <time>
}" subheadline
          VStack(leading)
            Divider
            Text "Record data" headline
            Text [draft-record-data] "{
  "apiName": "Account",
  "fields": {
    "Name": {
      "displayValue": null,
      "value": "Bolt"
    },
    "Phone": {
      "displayValue": null,
      "value": "555 0199"
    }
  },
  "id": "001B"
}" subheadline
)dump";

// The program's own entry against the demo-mode server, signed in, with the developer tools on the Drafts
// and Tools tabs driven as a user.
class DeveloperToolsEndToEndTest : public ::testing::Test {
protected:
    DeveloperToolsEndToEndTest() {
        testsupport::startDemoMode(server, 5);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVSDKAuthHelper::setLoginServerURL(server.baseURL());
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        registerApplicationClasses();
    }
    ~DeveloperToolsEndToEndTest() override {
        if (queueChangesUnsubscribe) (*queueChangesUnsubscribe)();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!loop.runUntil(done, std::chrono::milliseconds(50))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
    std::shared_ptr<platform::ui::Window> window() const {
        const auto scene = application.connectedScenes().at(0);
        return std::dynamic_pointer_cast<SceneDelegate>(scene->delegate)->window;
    }
    std::shared_ptr<platform::ui::TabBarController> tabs() const {
        return std::dynamic_pointer_cast<platform::ui::TabBarController>(window()->rootViewController());
    }
    std::string logTail() const {
        std::string text;
        for (const auto& entry : AppLogger::logger()->entries()) text += entry.message + "\n";
        return text;
    }
    bool logged(const std::string& line) const { return logTail().find(line) != std::string::npos; }
    int manifestDownloads() const {
        const auto requests = server.requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return request.path == testsupport::WebRuntimeApp::kManifestPath;
        }));
    }

    void signIn() {
        application.launch("AppDelegate");
        ASSERT_TRUE(tarvelle::testing::signInOnTheLoginScreen(*window()));
        ASSERT_TRUE(runUntil([&] { return tabs() && tabs()->viewControllers().size() >= 3; }, std::chrono::seconds(120)))
            << logTail();
        screens = std::make_unique<testsupport::WindowScreens>(window());
    }
    void selectTab(const std::string& title) {
        const auto titles = screens->tabTitles();
        const auto found = std::find(titles.begin(), titles.end(), title);
        ASSERT_NE(found, titles.end()) << title;
        screens->selectTab(static_cast<std::size_t>(found - titles.begin()));
        ASSERT_TRUE(runUntil([&] { return screens->selectedScreenShown(); })) << screens->dump();
    }
    // Turns the automatic draft upload off, as a developer does, so that only the Drafts tab's controls
    // start and pause the queue.
    void turnAutomaticDraftUploadOff() {
        const auto flags = std::dynamic_pointer_cast<venhallow::FeatureFlagManager>(
            ApplicationContainer::shared().wendrithApp()->getService(
                venhallow::FeatureFlagManager::serviceIdentifier()));
        ASSERT_NE(flags, nullptr);
        flags->setDeveloperOverride(true, "Drafts.disableAutomaticQueue");
    }
    std::shared_ptr<gallowin::GallowinRequesting> serviceManager() const {
        return std::dynamic_pointer_cast<gallowin::GallowinRequesting>(
            ApplicationContainer::shared().wendrithApp()->getService(
                tessaline::ServiceIdentifier("GallowinManager", 1)));
    }
    // Runs the worker adapter `adapterId` with `config`; fails the test unless it answers a value.
    void invokeTheWorker(const std::string& adapterId, const JSON& config) {
        const auto manager = serviceManager();
        ASSERT_NE(manager, nullptr);
        std::shared_ptr<dastrel::DataServiceProtocol> dataService;
        manager->requestDataService([&](auto service, auto) { dataService = service; });
        ASSERT_NE(dataService, nullptr);
        const auto succeeded = awaitAnswer<bool>([&](auto done) {
            dataService->invokeAdapter(adapterId, config.dump(),
                                       [done](dastrel::AdapterResult result) { done(result.isSuccess()); });
        });
        ASSERT_EQ(succeeded, std::optional<bool>(true)) << adapterId << "\n" << logTail();
    }
    // Views the record through the worker's record-data library, which keeps it, then edits it there,
    // which queues a draft for it.
    void editThroughTheWorker(const std::string& recordId) {
        ASSERT_NO_FATAL_FAILURE(invokeTheWorker("getRecord", JSON{{"recordId", recordId}}));
        ASSERT_NO_FATAL_FAILURE(
            invokeTheWorker("updateRecord", JSON{{"recordId", recordId}, {"fields", {{"Phone", "555 0199"}}}}));
    }
    // Hands `ask` a callback that may run on any thread, and runs the main loop until it has been called.
    template <class T>
    std::optional<T> awaitAnswer(const std::function<void(std::function<void(T)>)>& ask) {
        struct Answer {
            std::mutex lock;
            std::optional<T> value;
        };
        auto box = std::make_shared<Answer>();
        ask([box](T value) {
            std::lock_guard guard(box->lock);
            box->value = std::move(value);
        });
        std::optional<T> answer;
        runUntil([&] {
            std::lock_guard guard(box->lock);
            answer = box->value;
            return answer.has_value();
        });
        return answer;
    }
    std::shared_ptr<dastrel::DraftManagerProtocol> draftManager() const {
        std::shared_ptr<dastrel::DraftManagerProtocol> found;
        if (const auto manager = serviceManager())
            manager->requestDraftManager([&](auto answer, auto) { found = answer; });
        return found;
    }
    // The worker's draft queue as its draft manager reports it now. The answer comes through the main
    // queue, so the screens have taken in every change the draft manager reported before it.
    std::vector<dastrel::DraftQueueItem> queuedDrafts() {
        const auto manager = draftManager();
        if (!manager) return {};
        const auto items = awaitAnswer<std::vector<dastrel::DraftQueueItem>>([&](auto done) {
            manager->getQueue([done](platform::foundation::Result<dastrel::DraftManagerState> result) {
                auto items = result.isSuccess() ? result.value().items : std::vector<dastrel::DraftQueueItem>{};
                platform::dispatch::DispatchQueue::main()->async([done, items] { done(items); });
            });
        });
        return items.value_or(std::vector<dastrel::DraftQueueItem>{});
    }
    // From now on, records the raw type of every change the worker's draft manager reports.
    void recordQueueChanges() {
        const auto manager = draftManager();
        ASSERT_NE(manager, nullptr);
        queueChangesUnsubscribe = manager->registerOnChangedListener(
            [changes = queueChanges](const dastrel::DraftManagerState&, dastrel::DraftQueueItemOperationType type,
                                     const std::optional<dastrel::DraftQueueItem>&) {
                std::lock_guard guard(changes->lock);
                changes->types.push_back(dastrel::toRawValue(type));
            });
    }
    // How many times `type` was reported after the first report of `after`.
    int queueChangesAfter(const std::string& after, const std::string& type) const {
        std::lock_guard guard(queueChanges->lock);
        const auto& types = queueChanges->types;
        return static_cast<int>(std::count(std::find(types.begin(), types.end(), after), types.end(), type));
    }
    // The time-to-live values the worker's record-data library last received, as the worker keeps them.
    std::string workerTimeToLive() {
        const auto managing = std::dynamic_pointer_cast<gallowin::GallowinManaging>(serviceManager());
        if (!managing || !managing->bootstrapper()) return "no runtime";
        const auto environment = managing->bootstrapper()->workerEnvironment();
        return awaitAnswer<std::string>([&](auto done) { testsupport::readFixtureTimeToLive(*environment, done); })
            .value_or("no answer");
    }
    std::vector<std::string> patchedRecords() const {
        std::vector<std::string> records;
        for (const auto& request : server.requests()) {
            if (request.method == "PATCH") records.push_back(request.path.substr(request.path.rfind('/') + 1));
        }
        return records;
    }
    // The selected tab's screen as a person reads it, from the line that contains `from` to the end, with
    // the draft ids and times that change from run to run replaced.
    std::string screenDump(const std::string& from) const {
        const auto hosting =
            std::dynamic_pointer_cast<platform::declarative::HostingController>(screens->selectedScreen());
        if (!hosting) return "no hosted screen";
        std::istringstream lines(platform::declarative::dump(hosting->host(), {.modifiers = false}));
        std::string text;
        bool found = false;
        for (std::string line; std::getline(lines, line);) {
            found = found || line.find(from) != std::string::npos;
            if (found) text += line + "\n";
        }
        // Each draft id becomes "<draft N>", N its number in the order the worker made them.
        const std::regex draftId(R"(DRAFT-[0-9a-z]+-([0-9]+))");
        text = std::regex_replace(text, draftId, "<draft $1>");
        return std::regex_replace(text, std::regex(R"(("timestamp": )[0-9]+)"), "$1<time>");
    }
    int occurrences(const std::string& text) const {
        const auto dump = screens->dump();
        int count = 0;
        for (auto at = dump.find(text); at != std::string::npos; at = dump.find(text, at + 1)) ++count;
        return count;
    }
    bool shows(const std::string& text) { return runUntil([&] { return screens->contains("\"" + text + "\""); }); }

    testsupport::TemporaryDataRoot dataRoot{"DeveloperToolsEndToEnd."};
    testsupport::PlatformServer server;
    platform::web::MainLoop loop;
    QVApplication application;
    std::unique_ptr<testsupport::WindowScreens> screens;
    struct QueueChanges {
        std::mutex lock;
        std::vector<std::string> types;
    };
    std::shared_ptr<QueueChanges> queueChanges = std::make_shared<QueueChanges>();
    std::shared_ptr<dastrel::DraftManagerUnsubscribe> queueChangesUnsubscribe;
};

TEST_F(DeveloperToolsEndToEndTest, DraftQueueControlsCacheLifetimesAndRebootstrapInTheHost) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(turnAutomaticDraftUploadOff());

    // The Drafts tab: the queue controls and the list, empty at first; the queue starts and pauses.
    ASSERT_NO_FATAL_FAILURE(selectTab(kDraftsTab));
    ASSERT_TRUE(shows("No drafts")) << screens->dump();
    ASSERT_TRUE(shows("Drafts in the queue: 0")) << screens->dump();
    screens->tap("\"Start queue\"");
    ASSERT_TRUE(shows("Pause queue")) << screens->dump();
    screens->tap("\"Pause queue\"");
    ASSERT_TRUE(shows("Start queue")) << screens->dump();

    // Two drafts made by the worker while the queue is paused and the server holds uploads; the second
    // record's upload will be refused.
    server.putRecord("001A", JSON{{"id", "001A"}, {"apiName", "Account"}, {"fields", {{"Name", {{"value", "Acme"}, {"displayValue", nullptr}}}}}}.dump());
    server.putRecord("001B", JSON{{"id", "001B"}, {"apiName", "Account"}, {"fields", {{"Name", {{"value", "Bolt"}, {"displayValue", nullptr}}}}}}.dump());
    server.on("PATCH", "/services/data/v58.0/ui-api/records/001B", [](const auto&) {
        return testsupport::ServerResponse{400, R"([{"errorCode":"INVALID_FIELD","message":"Phone is invalid"}])",
                                           "application/json", {}};
    });
    ASSERT_NO_FATAL_FAILURE(recordQueueChanges());
    ASSERT_NO_FATAL_FAILURE(editThroughTheWorker("001A"));
    ASSERT_NO_FATAL_FAILURE(editThroughTheWorker("001B"));
    server.holdRequests("/services/data/v58.0/ui-api/records/001A");
    ASSERT_TRUE(runUntil([&] { return occurrences("\"Edited record\"") == 2; })) << screens->dump();
    // The runtime plugin's draft status answers each new draft by stopping the queue, its automatic upload
    // being off; both answers must have reached the worker, or a late one would undo Start.
    ASSERT_TRUE(runUntil([&] { return queueChangesAfter("added", "stopped") >= 2; })) << logTail();
    EXPECT_EQ(screenDump("DraftControlView"), kTwoDraftsPaused);
    EXPECT_TRUE(patchedRecords().empty());

    // Start: the queue uploads the first draft, which the server holds, then the second, which it refuses.
    screens->tap("\"Start queue\"");
    ASSERT_TRUE(runUntil([&] { return server.waitForHeldRequests(1, std::chrono::milliseconds(0)); })) << logTail();
    server.releaseHeldRequests();
    ASSERT_TRUE(runUntil([&] { return patchedRecords().size() == 2 && occurrences("\"Edited record\"") == 1; }))
        << screens->dump();
    EXPECT_EQ(patchedRecords(), (std::vector<std::string>{"001A", "001B"}));
    EXPECT_EQ(server.requests("/services/data/v58.0/ui-api/records/001A").back().body,
              R"({"fields":{"Phone":"555 0199"}})");

    // The refused draft's detail shows the error body.
    ASSERT_TRUE(runUntil([&] {
        const auto drafts = queuedDrafts();
        return drafts.size() == 1 && drafts[0].error.has_value();
    })) << logTail();
    screens->tap("\"Edited record\"");
    ASSERT_TRUE(shows("Error")) << screens->dump();
    EXPECT_TRUE(shows(R"([{"errorCode":"INVALID_FIELD","message":"Phone is invalid"}])")) << screens->dump();
    // The record block fills in once the worker has answered the record.
    ASSERT_TRUE(runUntil([&] { return screenDump("DraftDetailView").find("555 0199") != std::string::npos; }))
        << logTail();
    EXPECT_EQ(screenDump("DraftDetailView"), kRefusedDraftDetail);

    // Copy puts the draft's JSON and its record section on the pasteboard; delete removes it from the queue
    // and closes the detail.
    const auto detail = std::dynamic_pointer_cast<platform::declarative::HostingController>(screens->selectedScreen());
    ASSERT_NE(detail, nullptr);
    platform::foundation::ManualClock clock;
    platform::declarative::Driver driver(detail->host(), clock);
    driver.tapToolbarItem("Copy details");
    const auto copied = platform::ui::Application::shared().pasteboard().string().value_or("");
    EXPECT_TRUE(copied.starts_with("    Draft\n    {")) << copied;
    EXPECT_NE(copied.find("Phone is invalid"), std::string::npos) << copied;
    EXPECT_NE(copied.find("\n\n    Record data\n    "), std::string::npos) << copied;
    driver.tapToolbarItem("Delete draft");
    driver.choose(driver.presented().at(0), "Delete draft");
    ASSERT_TRUE(runUntil([&] {
        return occurrences("\"Edited record\"") == 0 && !screens->contains("\"Error\"");
    })) << screens->dump();
    EXPECT_TRUE(shows("No drafts")) << screens->dump();
    EXPECT_TRUE(queuedDrafts().empty());

    // The Tools tab: lifetimes of 60 and 120 seconds reach the worker's record-data library in milliseconds.
    ASSERT_NO_FATAL_FAILURE(selectTab(kToolsTab));
    ASSERT_TRUE(shows("Update lifetimes")) << screens->dump();
    const std::string lifetimes = R"({"uiApiRecord":120000,"metadata":60000})";
    ASSERT_NE(workerTimeToLive(), lifetimes);
    screens->type("ttl-metadata", "60");
    screens->type("ttl-recorddata", "120");
    screens->tap("\"Update lifetimes\"");
    EXPECT_TRUE(runUntil([&] {
        return logged("[Tarvelle/DebugPluginModel] Metadata TTL set to 60 secs") &&
               logged("[Tarvelle/DebugPluginModel] Record Data TTL set to 120 secs");
    })) << logTail();
    EXPECT_EQ(workerTimeToLive(), lifetimes);

    // Rebootstrap: the runtime's downloads are cleared and the rebuilt application downloads it again.
    const auto first = tabs();
    const auto downloads = manifestDownloads();
    screens->tap("\"Rebootstrap\"");  // the bundle's text for "button-rebootstrap"
    ASSERT_TRUE(runUntil([&] { return tabs() && tabs() != first && tabs()->viewControllers().size() >= 3; },
                         std::chrono::seconds(120)))
        << logTail();
    EXPECT_TRUE(runUntil([&] { return manifestDownloads() > downloads; }, std::chrono::seconds(60)));

    application.enterBackground();
    ASSERT_TRUE(runUntil([&] { return application.runningBackgroundTasks().empty(); }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tarvelle
