#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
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
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/HostRunner/WindowScreens.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVApplication;
using platform::foundation::JSON;

constexpr const char* kDraftsTab = "Drafts";
constexpr const char* kToolsTab = "Tools";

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
        const auto login = std::dynamic_pointer_cast<platform::declarative::HostingController>(window()->rootViewController());
        ASSERT_NE(login, nullptr);
        platform::foundation::ManualClock clock;
        platform::declarative::Driver driver(login->host(), clock);
        driver.type(driver.find("login.username"), testsupport::testuser::kUserName);
        driver.type(driver.find("login.password"), testsupport::testuser::kPassword);
        driver.tap(driver.find("login.submit"));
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
    // Edits the record through the worker's record-data library, which queues a draft for it.
    void editThroughTheWorker(const std::string& recordId) {
        const auto manager = std::dynamic_pointer_cast<gallowin::GallowinRequesting>(
            ApplicationContainer::shared().wendrithApp()->getService(tessaline::ServiceIdentifier("GallowinManager", 1)));
        ASSERT_NE(manager, nullptr);
        std::shared_ptr<dastrel::DataServiceProtocol> dataService;
        manager->requestDataService([&](auto service, auto) { dataService = service; });
        ASSERT_NE(dataService, nullptr);
        auto edited = std::make_shared<std::atomic<int>>(0);
        dataService->invokeAdapter("updateRecord", JSON{{"recordId", recordId}, {"fields", {{"Phone", "555 0199"}}}}.dump(),
                                   [edited](dastrel::AdapterResult result) { *edited = result.isSuccess() ? 1 : 2; });
        ASSERT_TRUE(runUntil([&] { return edited->load() != 0; })) << logTail();
        ASSERT_EQ(edited->load(), 1) << logTail();
    }
    // Has the worker's draft queue upload its next action.
    void uploadNextDraft() {
        const auto manager = std::dynamic_pointer_cast<gallowin::GallowinRequesting>(
            ApplicationContainer::shared().wendrithApp()->getService(tessaline::ServiceIdentifier("GallowinManager", 1)));
        ASSERT_NE(manager, nullptr);
        auto queue = std::make_shared<std::shared_ptr<dastrel::DraftQueue>>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        manager->requestDraftQueue([queue, answered](auto found, auto) {
            *queue = found;
            *answered = true;
        });
        ASSERT_TRUE(runUntil([&] { return answered->load(); }));
        ASSERT_NE(*queue, nullptr);
        auto processed = std::make_shared<std::atomic<bool>>(false);
        (*queue)->processNextAction([processed](auto) { *processed = true; });
        ASSERT_TRUE(runUntil([&] { return processed->load(); })) << logTail();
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
};

TEST_F(DeveloperToolsEndToEndTest, DraftQueueControlsCacheLifetimesAndRebootstrapInTheHost) {
    ASSERT_NO_FATAL_FAILURE(signIn());

    // The Drafts tab: the queue controls and the list, empty at first.
    ASSERT_NO_FATAL_FAILURE(selectTab(kDraftsTab));
    ASSERT_TRUE(shows("empty-drafts-text-title")) << screens->dump();
    ASSERT_TRUE(shows("num-draft-items")) << screens->dump();
    const auto startShown = screens->contains("\"button-start-queue\"");
    screens->tap(startShown ? "\"button-start-queue\"" : "\"button-pause-queue\"");
    EXPECT_TRUE(shows(startShown ? "button-pause-queue" : "button-start-queue")) << screens->dump();
    screens->tap(startShown ? "\"button-pause-queue\"" : "\"button-start-queue\"");
    EXPECT_TRUE(shows(startShown ? "button-start-queue" : "button-pause-queue")) << screens->dump();

    // Two drafts made by the worker while the server holds one upload and refuses the other.
    server.putRecord("001A", JSON{{"id", "001A"}, {"apiName", "Account"}, {"fields", {{"Name", {{"value", "Acme"}, {"displayValue", nullptr}}}}}}.dump());
    server.putRecord("001B", JSON{{"id", "001B"}, {"apiName", "Account"}, {"fields", {{"Name", {{"value", "Bolt"}, {"displayValue", nullptr}}}}}}.dump());
    server.on("PATCH", "/services/data/v58.0/ui-api/records/001B", [](const auto&) {
        return testsupport::ServerResponse{400, R"([{"errorCode":"INVALID_FIELD","message":"Phone is invalid"}])",
                                           "application/json", {}};
    });
    server.holdRequests("/services/data/v58.0/ui-api/records/001A");
    ASSERT_NO_FATAL_FAILURE(editThroughTheWorker("001B"));
    ASSERT_NO_FATAL_FAILURE(editThroughTheWorker("001A"));
    ASSERT_TRUE(runUntil([&] { return occurrences("\"draft-status-update\"") == 2; })) << screens->dump();

    // The worker uploads the first draft, which the server refuses: its detail shows the error body.
    ASSERT_NO_FATAL_FAILURE(uploadNextDraft());
    ASSERT_TRUE(runUntil([&] {
        if (!screens->contains("\"draft-item-target-id\"")) screens->tap("\"draft-status-update\"");
        const auto failed = screens->contains("\"draft-item-error-label\"");
        if (!failed && screens->contains("\"draft-item-target-id\"")) screens->back();
        return failed;
    })) << screens->dump();
    EXPECT_TRUE(shows(R"([{"errorCode":"INVALID_FIELD","message":"Phone is invalid"}])")) << screens->dump();

    // Copy puts the draft's JSON and its record section on the pasteboard; delete removes it from the queue
    // and closes the detail.
    const auto drafts = std::dynamic_pointer_cast<platform::declarative::HostingController>(screens->selectedScreen());
    ASSERT_NE(drafts, nullptr);
    platform::foundation::ManualClock clock;
    platform::declarative::Driver driver(drafts->host(), clock);
    driver.tapToolbarItem("draft-details-copy");
    const auto copied = platform::ui::Application::shared().pasteboard().string().value_or("");
    EXPECT_TRUE(copied.starts_with("    draft-details-section-raw\n    {")) << copied;
    EXPECT_NE(copied.find("Phone is invalid"), std::string::npos) << copied;
    EXPECT_NE(copied.find("\n\n    draft-details-section-record-data\n    "), std::string::npos) << copied;
    driver.tapToolbarItem("button-delete-draft");
    driver.choose(driver.presented().at(0), "button-delete-draft");
    ASSERT_TRUE(runUntil([&] { return occurrences("\"draft-status-update\"") == 1 && !screens->contains("\"draft-item-error-label\""); }))
        << screens->dump();

    // The Tools tab: lifetimes of 60 and 120 seconds reach the worker's record-data library.
    ASSERT_NO_FATAL_FAILURE(selectTab(kToolsTab));
    ASSERT_TRUE(shows("update-ttl")) << screens->dump();
    screens->type("ttl-metadata", "60");
    screens->type("ttl-recorddata", "120");
    screens->tap("\"update-ttl\"");
    EXPECT_TRUE(runUntil([&] {
        return logged("[Tarvelle/DebugPluginModel] Metadata TTL set to 60 secs") &&
               logged("[Tarvelle/DebugPluginModel] Record Data TTL set to 120 secs");
    })) << logTail();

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
