// What the app shows when something failed, on which the runner's waits end: the host's error screen as
// the window's root, an alert controller or a declarative alert that only tells; not an alert that asks,
// and not a screen that shows an error text among others.
#include "TestSupport/HostRunner/ShownFailure.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Declarative/State.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Views/ErrorView.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;

// A screen with an alert of `buttons` buttons up, as the app's declarative screens raise theirs.
d::Element screenWithAlert(int buttons) {
    std::vector<d::Element> actions;
    for (int index = 0; index < buttons; ++index) actions.push_back(d::button(index ? "Yes" : "OK", [] {}));
    return d::text("Recent records")
        .alert("Error", d::Binding<bool>([] { return true; }, [](bool) {}), [actions] { return actions; },
               [] { return d::text("The list could not be loaded."); });
}

std::shared_ptr<ui::AlertController> alertController(int buttons) {
    auto alert = ui::make<ui::AlertController>("Error", "The app could not start. Your previous screens are still shown.",
                                               ui::AlertStyle::alert);
    for (int index = 0; index < buttons; ++index) {
        alert->addAction(std::make_shared<ui::AlertAction>(index ? "Cancel" : "OK", ui::AlertActionStyle::defaultStyle));
    }
    return alert;
}

class ShownFailureTest : public ::testing::Test {
protected:
    ShownFailureTest() { platform::foundation::Bundle::setMain(tarvelle::mainBundleFolder()); }

    std::optional<std::string> shown(const std::shared_ptr<ui::ViewController>& root,
                                     const std::shared_ptr<ui::ViewController>& presented = nullptr) {
        scope.window()->setRootViewController(root);
        scope.window()->makeKeyAndVisible();
        if (presented) root->present(presented, false);
        d::ScreenDriver(scope).settle();
        return shownFailure(WindowScreens(scope.window()));
    }

    ui::testing::ApplicationScope scope;
};

TEST_F(ShownFailureTest, TheHostsErrorScreenIsAFailureNamedByItsTexts) {
    const auto failure = shown(ui::make<d::HostingController>(d::component<tarvelle::ErrorView>(
        "Error", "The app could not start: Resource missing. Please restart the app.", std::nullopt, nullptr)));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure,
              "the app shows its error screen: \"Error\", \"The app could not start: Resource missing. Please restart "
              "the app.\"");
}

TEST_F(ShownFailureTest, AnAlertThatOnlyTellsIsAFailureAndOneThatAsksIsNot) {
    struct Case {
        const char* what;
        std::shared_ptr<ui::ViewController> root;
        std::shared_ptr<ui::ViewController> presented;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases{
        {"an alert controller with OK", ui::make<ui::ViewController>(), alertController(1),
         "the app shows an alert: \"Error\", \"The app could not start. Your previous screens are still shown.\""},
        {"an alert controller that asks", ui::make<ui::ViewController>(), alertController(2), std::nullopt},
        {"a declarative alert with OK", ui::make<d::HostingController>(screenWithAlert(1)), nullptr,
         "the app shows an alert: \"Error\", \"The list could not be loaded.\""},
        {"a declarative alert that asks", ui::make<d::HostingController>(screenWithAlert(2)), nullptr, std::nullopt},
        {"a screen that shows an error text", ui::make<d::HostingController>(d::vstack(
                                                  d::StackSpec{}, d::text("Error"), d::text("The app could not start"))),
         nullptr, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const auto failure = shown(testCase.root, testCase.presented);
        EXPECT_EQ(failure, testCase.failure);
    }
}

// What a warm run that fails at its start says to do: the keys screen needs a start over, which loses the
// drafts not uploaded; a key store unusable for now needs nothing of the run folder; any other, a cold run.
TEST_F(ShownFailureTest, TheAdviceOnAKeptDataRootFollowsTheScreenShown) {
    const auto onTheErrorScreen = [](const std::string& message) {
        return "the app shows its error screen: \"Error\", \"" + message + "\"";
    };
    struct Case {
        std::string shown;
        std::string advice;
    };
    const std::vector<Case> cases{
        {onTheErrorScreen(tarvelle::localized("unable-to-bootstrap-keys-missing")),
         "the data this run folder keeps (in data/) cannot be read without its keys: run again with --fresh to start "
         "over, which loses the drafts not yet uploaded"},
        {onTheErrorScreen(tarvelle::localizedWithFormat("unable-to-bootstrap-keys-unavailable",
                                                        {"The key store file could not be read or written (No "
                                                         "space left on device)."})),
         ""},
        {onTheErrorScreen(tarvelle::localizedWithFormat("unable-to-bootstrap-restart", {"Resource missing."})),
         "the app this run folder keeps (in data/) cannot start: run again with --fresh to start from an empty data "
         "root"},
    };
    for (const auto& test : cases) EXPECT_EQ(adviceOnAKeptDataRoot(test.shown), test.advice) << test.shown;
}

}  // namespace
}  // namespace testsupport
