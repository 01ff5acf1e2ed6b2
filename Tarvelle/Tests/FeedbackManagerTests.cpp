/*
 * Runs the feedback manager inside a small host application and checks which screen it presents,
 * what it logs and which page it opens. The fixture registers a feedback service, hands the
 * application to the manager and puts the tab bar in a window. Tests then trigger an action, call
 * settle() to let presentations finish, and look for the composer over the top screen. The last
 * test skips the manager and reads the mail text straight from the log delegate.
 */
#include "Lorrimel/Classes/FeedbackController.h"
#include "Lorrimel/Classes/FeedbackService.h"
#include "Lorrimel/ViewControllers/FeedbackComposerViewController.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/AppFeedbackManager.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/TestHarnessFeedbackLogDelegate.h"
#include "Tarvelle/Tests/HostTestApplication.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvelle {
namespace {

using Intent = lorrimel::FeedbackComposerCustomization::Intent;

class FeedbackManagerTest : public ::testing::Test {
protected:
    FeedbackManagerTest() {
        // The main bundle is global and the mail text test replaces it, so it is set again for
        // each test.
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        AppLogger::logger()->clear();
        app->registry->add(lorrimel::FeedbackService::serviceIdentifier(),
                           std::make_shared<lorrimel::FeedbackService>(std::make_shared<TestHarnessFeedbackLogDelegate>()));
        manager->wendrithApp = app;
        scope.window()->setRootViewController(app->tabBar);
        settle();
    }

    // Each turn moves the test clock on by one second and then runs the main queue. Several turns
    // are needed because a block run in one turn can start a transition that ends only when the
    // clock moves again.
    void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            scope.clock().advanceSeconds(1);
            platform::dispatch::MainQueue::drain();
        }
    }

    // The composer over the selected tab's top screen, or null.
    std::shared_ptr<lorrimel::FeedbackComposerViewController> composer() const {
        // The composer is expected inside a navigation controller. The cast gives null both when
        // nothing is presented and when something else is, such as a plain menu, so a null result
        // covers either case.
        const auto navigation =
            std::dynamic_pointer_cast<platform::ui::NavigationController>(app->topScreen()->presentedViewController());
        if (!navigation) return nullptr;
        return std::dynamic_pointer_cast<lorrimel::FeedbackComposerViewController>(navigation->topViewController());
    }

    // Members are destroyed in reverse order, so the manager and the application are released
    // before the window scope, and the temporary folder goes last.
    testsupport::TemporaryDataRoot root{"FeedbackManager."};
    platform::ui::testing::ApplicationScope scope;
    std::shared_ptr<testing::HostTestApplication> app = std::make_shared<testing::HostTestApplication>();
    std::shared_ptr<AppFeedbackManager> manager = AppFeedbackManager::make();
};

TEST_F(FeedbackManagerTest, FeedbackOpensTheComposerOverTheTopScreenOfTheSelectedTab) {
    app->tabBar->setSelectedIndex(1);
    settle();
    manager->showAppFeedback();
    settle();
    const auto shown = composer();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->customization);
    EXPECT_EQ(shown->customization->title, "Feedback");
    EXPECT_EQ(shown->customization->subject, "Tarvelle feedback");
    EXPECT_EQ(shown->customization->emailRecipient, "tarvelle-feedback@tarvelle.example");
    EXPECT_EQ(shown->customization->intent, Intent::Feedback);
    EXPECT_TRUE(shown->customization->relatedOptions.empty());
    // The manager holds its feedback controller while the composer is open and lets go of it as
    // soon as it is told that feedback has finished, with no settle needed.
    EXPECT_NE(manager->feedbackController(), nullptr);

    manager->didFinishOnFeedback(false);
    EXPECT_EQ(manager->feedbackController(), nullptr);
}

TEST_F(FeedbackManagerTest, SendLogsClosesTheOpenMenuThenOpensTheComposer) {
    auto menu = platform::ui::make<platform::ui::ViewController>();
    app->topScreen()->present(menu, true);
    settle();
    // Confirms the starting point: without a menu really on screen, the test would not exercise
    // the closing step.
    ASSERT_EQ(app->topScreen()->presentedViewController(), menu);

    manager->sendLogs();
    settle();
    const auto shown = composer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->customization->title, "Send Logs");
    EXPECT_EQ(shown->customization->subject, "Tarvelle logs");
    EXPECT_EQ(shown->customization->intent, Intent::Issue);
    // The menu has to be gone before the composer is presented on the same screen. An empty list
    // shows that no presentation was turned down along the way.
    EXPECT_TRUE(platform::ui::Application::shared().refusedPresentations().empty());
}

TEST_F(FeedbackManagerTest, MissingServiceLogsAndMissingScreenStaysSilent) {
    app->registry->removeAll();
    manager->showAppFeedback();
    const auto entries = AppLogger::logger()->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "[Tarvelle/AppFeedbackManager] Could not locate feedback service, this should not happen.");
    EXPECT_EQ(entries[0].level, outside::quorvanesdk::QVSDKLogger::Level::error);

    AppLogger::logger()->clear();
    // A plain root controller leaves no top screen to present over. The registry is still empty,
    // so the silent log also shows that sendLogs stops at the missing screen before it would
    // report the missing service.
    app->root = platform::ui::make<platform::ui::ViewController>();
    manager->sendLogs();
    settle();
    EXPECT_TRUE(AppLogger::logger()->entries().empty());
    // The application still holds the old tab bar, so it is checked too: nothing may have been
    // presented there.
    EXPECT_EQ(app->tabBar->selectedViewController()->presentedViewController(), nullptr);
}

TEST_F(FeedbackManagerTest, HelpOpensTheHelpPage) {
    manager->showAppHelp();
    EXPECT_EQ(platform::ui::Application::shared().openedURLs(),
              (std::vector<std::string>{"https://developer.tarvelle.example/docs/test-harness"}));
}

TEST_F(FeedbackManagerTest, MailTextCarriesVersionWholeLogFilesAndPluginVersions) {
    const std::string rule(80, '=');
    const std::string plugins = rule + "\nCumulex Plugins\n" + rule +
                                "\nBarcodeScanner - 1.0.0\nBiometricsService - 1.0.0\nCalendarService - 1.0.0\n"
                                "ContactsService - 1.0.0\nDocumentScanner - 1.0.1\n";
    // These loggers are shared between tests, so old lines would otherwise end up in the text.
    for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
        outside::quorvanesdk::QVSDKLogger::shared(component)->clear();
    }
    TestHarnessFeedbackLogDelegate delegate;
    auto text = delegate.deviceContextAndLogMetadataForEmail();
    EXPECT_TRUE(text.starts_with("App version: 1.0.0\n\n" + plugins)) << text;

    AppLogger::log("first line", LogType::info, "Tarvelle/Test");
    text = delegate.deviceContextAndLogMetadataForEmail();
    // The log file is read after the text was made, which works because nothing is logged in
    // between. The block is a titled rule, the whole file and a blank line.
    const auto block = rule + "\nTestHarness\n" + rule + "\n" + AppLogger::logger()->fileLogger()->readAll() + "\n\n";
    EXPECT_NE(text.find(block), std::string::npos) << text;
    // The search above would also succeed with an empty log file; this shows the new line really
    // reached it.
    EXPECT_NE(text.find("first line"), std::string::npos);

    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // bundle is switched. With no entries in it, the text opens with the bare key version-info-app
    // instead of the version line.
    std::ofstream(root.path() / "Info.json") << "{}";
    platform::foundation::Bundle::setMain(root.path());
    EXPECT_TRUE(delegate.deviceContextAndLogMetadataForEmail().starts_with("version-info-app\n\n"));
}

}  // namespace
}  // namespace tarvelle
