#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/MainLoop.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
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

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVApplication;

// The program's own entry against the demo-mode server: the user signs in on the SDK's login screen on a
// fresh data root, the runtime boots, the shell's tab bar becomes the window's root; a cache clear then
// rebuilds the application.
class HostEndToEndTest : public ::testing::Test {
protected:
    HostEndToEndTest() {
        testsupport::startDemoMode(server, 5);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVSDKAuthHelper::setLoginServerURL(server.baseURL());
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        registerApplicationClasses();
        // A user signed in by an earlier test of this process would skip the login screen.
        outside::quorvanesdk::QVSDKAuthHelper::logout();
    }
    ~HostEndToEndTest() override {
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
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

    // Signs in on the SDK's login screen and waits for the first tab screen.
    void signInToTheFirstTab() {
        application.launch("AppDelegate");
        ASSERT_TRUE(tarvelle::testing::signInOnTheLoginScreen(*window()));
        ASSERT_TRUE(runUntil([&] { return firstTabShown(); }, std::chrono::seconds(120))) << logTail();
    }

    bool firstTabShown() const {
        return tabs() && !tabs()->viewControllers().empty() && testsupport::WindowScreens(window()).selectedScreenShown();
    }

    // Waits until `target` is on the screen, then taps it.
    void tapWhenShown(testsupport::WindowScreens& screens, const std::string& target) {
        ASSERT_TRUE(runUntil([&] { return screens.contains(target); }, std::chrono::seconds(30))) << screens.dump();
        screens.tap(target);
    }

    // The row of the topmost presented menu whose cell has the accessibility identifier `identifier`, or null.
    static std::shared_ptr<platform::ui::TableViewCell> menuRow(const std::shared_ptr<platform::ui::View>& view,
                                                               const std::string& identifier) {
        if (auto cell = std::dynamic_pointer_cast<platform::ui::TableViewCell>(view);
            cell && cell->accessibility().identifier == identifier) {
            return cell;
        }
        for (const auto& subview : view->subviews()) {
            if (auto found = menuRow(subview, identifier)) return found;
        }
        return nullptr;
    }

    // Waits for the menu row `identifier` over the tabs and taps it: its table selects the row and tells
    // its delegate, as a finger's tap does.
    void tapMenuRow(const std::string& identifier) {
        std::shared_ptr<platform::ui::TableViewCell> cell;
        ASSERT_TRUE(runUntil(
            [&] {
                const auto top = window()->topPresentedController();
                cell = top && top != window()->rootViewController() ? menuRow(top->view(), identifier) : nullptr;
                return cell != nullptr;
            },
            std::chrono::seconds(30)))
            << testsupport::WindowScreens(window()).dump();
        const auto table = std::dynamic_pointer_cast<platform::ui::TableView>(cell->superview());
        ASSERT_NE(table, nullptr);
        const auto path = table->indexPath(*cell);
        ASSERT_TRUE(path.has_value());
        table->selectRow(*path, false);
        if (const auto delegate = table->tableDelegate.lock()) delegate->didSelectRow(*table, *path);
    }

    // How many of the server's requests from `from` on fetched the runtime application's manifest.
    int manifestDownloadsSince(std::size_t from) const {
        const auto requests = server.requests();
        return static_cast<int>(std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(std::min(from, requests.size())),
                                              requests.end(), [](const auto& request) {
                                                  return request.path == testsupport::WebRuntimeApp::kManifestPath;
                                              }));
    }

    // Runs the process's own application (QVApplication::shared(), as the program's entry does), signs in
    // and waits for the error screen of a start-up whose boot failed; then stops the test's server, which
    // is no part of the host, and exits with kFailedStartStatus at once, as the entry's return does, with
    // whatever the host still has under way. Without that screen it exits with 2, the screen and the log
    // on stderr.
    [[noreturn]] void exitAfterAFailedStart() {
        auto& process = QVApplication::shared();
        process.launch("AppDelegate");
        const auto window = std::dynamic_pointer_cast<SceneDelegate>(process.connectedScenes().at(0)->delegate)->window;
        const testsupport::WindowScreens screens(window);
        const bool shown = tarvelle::testing::signInOnTheLoginScreen(*window) &&
                           runUntil([&] { return screens.dump().find("The app could not start") != std::string::npos; },
                                    std::chrono::seconds(120));
        if (!shown) {
            std::cerr << screens.dump() << "\n" << logTail() << std::flush;
            std::_Exit(2);
        }
        server.stop();
        process.terminate();
        std::exit(kFailedStartStatus);
    }

    static constexpr int kFailedStartStatus = 3;

    testsupport::TemporaryDataRoot dataRoot{"HostEndToEnd."};
    testsupport::PlatformServer server;
    platform::web::MainLoop loop;
    QVApplication application;
};

TEST_F(HostEndToEndTest, SignsInOnAFreshRootBootsToTheTabsAndRebuildsAfterACacheClear) {
    application.launch("AppDelegate");
    ASSERT_TRUE(tarvelle::testing::signInOnTheLoginScreen(*window()));

    ASSERT_TRUE(runUntil([&] { return tabs() && !tabs()->viewControllers().empty(); }, std::chrono::seconds(120)))
        << logTail();
    EXPECT_TRUE(window()->isKeyWindow());
    EXPECT_NE(logTail().find("[Tarvelle/ApplicationContainer] VSDK BOOTSTRAP COMPLETE"), std::string::npos);
    const auto first = tabs();

    auto cleared = std::make_shared<bool>(false);
    ApplicationContainer::shared().reset(true, [cleared] { *cleared = true; });
    ASSERT_TRUE(runUntil([&] { return *cleared && tabs() && tabs() != first && !tabs()->viewControllers().empty(); },
                         std::chrono::seconds(120)))
        << logTail();
    application.enterBackground();
    ASSERT_TRUE(runUntil([&] { return application.runningBackgroundTasks().empty(); }, std::chrono::seconds(60)));
}

// The user opens the profile menu, then Settings, and taps "Rebootstrap": the application is built again
// (a new tab bar controller as the window's root), its boot asks the server for the runtime application,
// and the first tab screen shows again.
TEST_F(HostEndToEndTest, RebootstrapFromSettingsRebuildsTheApplication) {
    ASSERT_NO_FATAL_FAILURE(signInToTheFirstTab());
    // The settings' actions are disabled while the first sync runs.
    const auto primer = std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(
        ApplicationContainer::shared().wendrithApp()->getService(quintarel::QuintarelPrimer::serviceIdentifier()));
    ASSERT_NE(primer, nullptr);
    ASSERT_TRUE(runUntil([&] { return primer->primerStatus() != quintarel::PrimingStatus::inProgress(); },
                         std::chrono::seconds(120)));

    testsupport::WindowScreens screens(window());
    ASSERT_NO_FATAL_FAILURE(tapWhenShown(screens, "userProfilePhoto"));
    ASSERT_NO_FATAL_FAILURE(tapMenuRow("profileMenuCell_Settings"));
    ASSERT_TRUE(runUntil([&] { return screens.contains("\"Rebootstrap\""); }, std::chrono::seconds(30))) << screens.dump();
    const auto first = tabs();
    const auto requestsBefore = server.requests().size();
    screens.tap("\"Rebootstrap\"");

    ASSERT_TRUE(runUntil([&] { return tabs() != first && firstTabShown(); }, std::chrono::seconds(120)))
        << testsupport::WindowScreens(window()).dump() << logTail();
    EXPECT_EQ(window()->topPresentedController(), window()->rootViewController());
    // The rebuilt application boots from its cache and shows the first tab before its check for a newer
    // application asks for the manifest in the background: the request may reach the server after the
    // screen.
    EXPECT_TRUE(runUntil([&] { return manifestDownloadsSince(requestsBefore) >= 1; }, std::chrono::seconds(60)))
        << logTail();
    EXPECT_NE(logTail().find("Triggering user-change notification which will rebuild app and VSDK!"), std::string::npos);

    application.enterBackground();
    ASSERT_TRUE(runUntil([&] { return application.runningBackgroundTasks().empty(); }, std::chrono::seconds(60)));
}

// The server refuses the runtime application's manifest, so the boot of a fresh data root fails and the
// error screen shows, its texts found in the host's string table. The process then ends with the status it
// exits with: nothing it made (its stores, their encryption, its threads) is torn down after the libraries
// they use, which would end it with a signal instead.
TEST_F(HostEndToEndTest, AHostWhoseBootFailedExitsWithItsOwnStatusAndNoSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    server.on("GET", testsupport::WebRuntimeApp::kManifestPath, [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::json(R"({"message":"unavailable"})", 503);
    });
    EXPECT_EXIT(exitAfterAFailedStart(), ::testing::ExitedWithCode(kFailedStartStatus),
                ::testing::Not(::testing::HasSubstr("localization: no text")));
}

}  // namespace
}  // namespace tarvelle
