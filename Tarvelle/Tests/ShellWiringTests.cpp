/*
 * Starts the application shell through ApplicationContainer, with a few runtime parts replaced,
 * and then works its tabs, profile menu and settings as a user would. Start-up reports through a
 * callback and continues in blocks on the main queue, so nothing can be checked straight after a
 * call: the tests poll with settle, which moves the clock and drains that queue. The order is
 * fixed: a signed-in user, the start, the root controller in the window, the four tabs, and only
 * then taps. The account manager, application and notification centre are process-wide, so what a
 * test puts there is taken out again.
 */
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Lorrimel/ViewControllers/FeedbackComposerViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/PresentingViewController.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "Tarvelle/Tests/HostTestParts.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvelle {
namespace {

// The start-up over the real app shell, with a runtime that boots at once.
class ShellWiringTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the container already exists when the
    // bundle and the user are set. Both are in place before a test starts the application.
    ShellWiringTest() {
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
            outside::quorvanesdk::QVOAuthCredentials::Endpoints{
                platform::foundation::URL::fromString("https://org.example.test/"), std::nullopt, std::nullopt,
                "vx.example.test", std::nullopt, std::nullopt},
            "token");
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(std::make_shared<outside::quorvanesdk::QVUserAccount>(
            "005A", "00DA", credentials,
            outside::quorvanesdk::QVIdentityData{std::nullopt, "ada@example.test", "Ada Lovelace", "Ada"}));
    }
    // Runs while the members are still alive. Draining here lets blocks left on the main queue,
    // which may hold this fixture, run before the scope and the container are destroyed.
    ~ShellWiringTest() override {
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        platform::dispatch::MainQueue::drain();
    }

    // Called from the initialiser of the container member, before that member exists, so it must
    // not use it. It starts from the standard parts and replaces only the service manager, the
    // boot and the clearing of bootstrap data.
    ApplicationContainer::Parts parts() {
        auto parts = ApplicationContainer::Parts::standard();
        parts.makeServiceManager = [](auto, auto, auto, auto) {
            return ApplicationContainer::MadeServiceManager::success(std::make_shared<testing::IdleServiceManager>());
        };
        // The completion is posted rather than called, so it runs at a later drain of the main
        // queue, after boot has returned true. It is captured by copy because the parameter is
        // gone by then; the null error means success.
        parts.boot = [](gallowin::GallowinManaging&, std::function<void(platform::foundation::ErrorPtr)> completion) {
            platform::dispatch::DispatchQueue::main()->async([completion] { completion(nullptr); });
            return true;
        };
        parts.clearBootstrapData = [](gallowin::GallowinManaging&) {};
        return parts;
    }

    // Polls until the condition holds, for at most 20 seconds of real time. Each turn moves the
    // test clock half a second but sleeps only 2 ms, so ten turns cover 5 seconds of timers in
    // little more than 20 ms. A condition that already holds returns at once, with the clock
    // untouched. The result is false on a timeout, and the caller decides whether that fails the
    // test.
    bool settle(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scope.clock().advanceSeconds(0.5);
            platform::dispatch::MainQueue::drain();
            // Gives work on other threads a chance to run and post its results to the main queue.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Starts up, installs the root in the window and waits for the tabs; the drafts tab selected.
    std::shared_ptr<ConfigurableApplication> startUp() {
        std::shared_ptr<ConfigurableApplication> app;
        container.configureableApplication([&](ApplicationContainer::StartupResult result) {
            app = result.value();
            // The root is installed in a later block, not within the start-up callback. The block
            // takes its own copy of the pointer.
            platform::dispatch::DispatchQueue::main()->async(
                [this, app] { scope.window()->setRootViewController(app->rootViewController()); });
        });
        // The callback may not have come yet, so a null app counts as not ready. The tabs are
        // filled in later than the controller itself, hence the check of their number too.
        EXPECT_TRUE(settle([&] {
            const auto tabs = app ? std::dynamic_pointer_cast<platform::ui::TabBarController>(app->rootViewController())
                                  : nullptr;
            return tabs && scope.window()->rootViewController() == tabs && tabs->viewControllers().size() == 4;
        }));
        // Index 1 is the Drafts tab. The drain that follows runs the work queued by the selection,
        // so callers get an application at rest.
        std::dynamic_pointer_cast<platform::ui::TabBarController>(app->rootViewController())->setSelectedIndex(1);
        settle([] { return platform::dispatch::MainQueue::pendingCount() == 0; });
        return app;
    }

    // Declared first, so the directory exists before the scope and the container are made and is
    // removed after both are gone.
    testsupport::TemporaryDataRoot dataRoot{"ShellWiring."};
    platform::ui::testing::ApplicationScope scope;
    ApplicationContainer container{parts(), std::make_shared<testsupport::InMemoryCache>()};
};

TEST_F(ShellWiringTest, TheShellBuildsTheBundlesTabsAndTheDraftsTabIsABuilderPage) {
    std::shared_ptr<ConfigurableApplication> app;
    container.configureableApplication([&](ApplicationContainer::StartupResult result) {
        // A failed ASSERT leaves only this callback, not the test. The app then stays null, and
        // the settle below times out and fails the test.
        ASSERT_TRUE(result.isSuccess());
        app = result.value();
        platform::dispatch::DispatchQueue::main()->async([&] { scope.window()->setRootViewController(app->rootViewController()); });
    });
    ASSERT_TRUE(settle([&] { return app && scope.window()->rootViewController() == app->rootViewController(); }));
    const auto tabs = std::dynamic_pointer_cast<platform::ui::TabBarController>(app->rootViewController());
    ASSERT_NE(tabs, nullptr);
    // Waits separately for the tabs, since the controller can be in the window before they are
    // built; the indexing below needs all four.
    ASSERT_TRUE(settle([&] { return tabs->viewControllers().size() == 4; }));
    EXPECT_EQ(tabs->viewControllers()[0]->tabBarItem().title, "Offline");
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem().title, "Drafts");
    EXPECT_EQ(tabs->viewControllers()[2]->tabBarItem().title, "Records");
    EXPECT_EQ(tabs->viewControllers()[3]->tabBarItem().title, "Tools");

    tabs->setSelectedIndex(1);
    settle([] { return platform::dispatch::MainQueue::pendingCount() == 0; });
    const auto drafts = presentingViewController(app);
    ASSERT_NE(drafts, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<platform::declarative::HostingController>(drafts), nullptr);

    // The host's services are in the shell's registry, the feature flags under version 0.
    EXPECT_NE(app->getService({"FeedbackService", 1}), nullptr);
    EXPECT_NE(app->getService({"GallowinManager", 1}), nullptr);
    EXPECT_NE(app->getService({"FeatureFlagManager", 0}), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ShellApplication>(app)->wendrithApplication()->getPluginWithName("Quenmarsh"),
              nullptr);
    for (const auto* plugin : {"KObjectsPlugin", "DraftControlPlugin", "DebugPlugin"}) {
        EXPECT_NE(std::dynamic_pointer_cast<ShellApplication>(app)->wendrithApplication()->getPluginWithName(plugin),
                  nullptr)
            << plugin;
    }

    // The test still holds the application, so the null that follows comes from the emptied
    // registry and not from a shell that was destroyed.
    container.reset(false);
    EXPECT_EQ(app->getService({"FeedbackService", 1}), nullptr);
}

TEST_F(ShellWiringTest, SendLogsFromTheOpenProfileMenuOpensTheComposerOverTheTopScreen) {
    const auto app = startUp();
    platform::ui::testing::Driver ui(scope);
    ui.tap(*ui.findBarButton("userProfilePhoto"));
    ui.settle();
    // The menu has to be on screen before one of its cells can be looked up, because the result of
    // find is dereferenced directly.
    ASSERT_NE(app->rootViewController()->presentedViewController(), nullptr) << ui.dump();
    ui.tap(*ui.find("profileMenuCell_Send Logs"));
    ui.settle();
    const auto navigation =
        std::dynamic_pointer_cast<platform::ui::NavigationController>(app->rootViewController()->presentedViewController());
    ASSERT_NE(navigation, nullptr) << ui.dump();
    const auto composer = std::dynamic_pointer_cast<lorrimel::FeedbackComposerViewController>(navigation->topViewController());
    ASSERT_NE(composer, nullptr) << ui.dump();
    EXPECT_EQ(composer->customization->title, "Send Logs");
    // Confirms that no presentation was turned down on the way, such as the composer being
    // presented while the menu was still up.
    EXPECT_TRUE(platform::ui::Application::shared().refusedPresentations().empty());
}

TEST_F(ShellWiringTest, RebootstrapFromSettingsAsksForARebuild) {
    const auto app = startUp();
    // The settings' actions are disabled while the first sync runs.
    const auto primer = std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(app->getService({"QuintarelPrimer", 1}));
    ASSERT_TRUE(settle([&] { return primer->primerStatus() != quintarel::PrimingStatus::inProgress(); }));
    int rebuilds = 0;
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    // The request for a rebuild is observed as the user-did-switch notification. The count is read
    // right after the tap, with no settling between, so the notification has to be posted during
    // the tap itself.
    const auto token = center.addObserver(outside::quorvanesdk::kQVNotificationUserDidSwitch,
                                          [&](const auto&) { ++rebuilds; });
    platform::ui::testing::Driver ui(scope);
    ui.tap(*ui.findBarButton("userProfilePhoto"));
    ui.settle();
    ui.tap(*ui.find("profileMenuCell_Settings"));
    ui.settle();
    const auto settings = std::dynamic_pointer_cast<platform::declarative::HostingController>(
        platform::ui::Application::shared().keyWindow()->topPresentedController());
    ASSERT_NE(settings, nullptr) << ui.dump();
    // The sheet's content is declarative and has its own host, so it needs a second driver; both
    // share the scope's clock.
    platform::declarative::Driver sheet(settings->host(), scope.clock());
    sheet.settle();
    sheet.tap(sheet.findText("Rebootstrap"));
    // The centre outlives the test and the observer refers to a local counter, so the observer
    // must go before the counter does.
    center.removeObserver(token);
    EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace tarvelle
