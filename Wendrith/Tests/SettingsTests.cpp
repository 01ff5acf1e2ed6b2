/*
 * Drives the settings screen in a test application window and checks what it shows and which host
 * calls it causes. The fixture's show() hosts a new SettingsView over a platform API and the
 * recording host, tree() gives a driver over the current controller, and the shared log tells
 * which calls arrived. Work queued on the main queue reaches the view only when the screen
 * settles, so the helpers settle after showing and tapping. The last test runs a real primer
 * against a network that holds its request, to fix the moment at which the screen sees a sync in
 * progress.
 */
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Foundation/Error.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/HeldNetwork.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/SettingsView.h"
#include "Wendrith/Tests/RecordingHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace wendrith {
namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;
using testing::CallLog;
using testing::countOf;

TEST(VersionInfoString, OneLinePerEntryEachEndingInALineFeed) {
    const struct {
        std::vector<SettingsVersionInfo> versions;
        // An empty version still gives a line with the separator, and duplicate entries are kept
        // in their order.
        std::string text;
    } cases[] = {
        {{}, ""},
        {{{"Offline", "252.1"}}, "Offline = 252.1\n"},
        {{{"Offline", "252.1"}, {"Runtime", ""}, {"Offline", "252.1"}}, "Offline = 252.1\nRuntime = \nOffline = 252.1\n"},
    };
    for (const auto& each : cases) EXPECT_EQ(versionInfoString(each.versions), each.text);
    EXPECT_EQ((SettingsVersionInfo{"Offline", "252.1"}).id(), "Offline.252.1");
}

// A service of another type registered under the primer's identifier.
class NotAPrimer : public tessaline::Service {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
};

class SettingsTest : public ::testing::Test {
protected:
    // Takes the controller out of the window and empties the registry. A service configured with
    // an API made over this registry could otherwise keep the registry alive while the registry
    // keeps the service.
    void TearDown() override {
        scope.window()->setRootViewController(nullptr);
        registry->removeAll();
    }

    // Each call makes a new cache, instrumentation and logger, so nothing recorded carries over
    // between APIs. Both `provider` and `network` may be null; only the primer test passes a
    // network.
    std::shared_ptr<tessaline::PlatformAPI> api(std::shared_ptr<tessaline::ServiceProvider> provider,
                                                std::shared_ptr<tessaline::Network> network = nullptr) {
        return std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "ada@example.com", "Ada", std::nullopt,
                            std::nullopt),
            nullptr, std::move(network), std::make_shared<testsupport::InMemoryCache>(),
            std::make_shared<testsupport::RecordingInstrumentation>(), nullptr,
            std::make_shared<testsupport::RecordingLogger>(), std::move(provider));
    }
    // Calling this again replaces the controller with one over a new view, which is how a test
    // reopens the screen. The host and its log stay the same, so call counts add up across
    // openings.
    void show(std::shared_ptr<tessaline::ServiceProvider> provider) {
        controller = ui::make<dc::HostingController>(dc::component<SettingsView>(api(std::move(provider)), host));
        scope.window()->setRootViewController(controller);
        screen.settle();
    }
    // Dereferences `controller`, so show() must have run first.
    dc::Driver tree() { return screen.declarative(*controller); }
    bool enabled(std::string_view title) {
        auto driver = tree();
        return driver.isEnabled(driver.findText(title));
    }
    void tap(std::string_view title) {
        auto driver = tree();
        driver.tap(driver.findText(title));
        screen.settle();
    }
    // Drains the main queue until `done`, for at most five seconds.
    template <class F>
    bool waitFor(F done) {
        // `done` is checked before the deadline in each round, so a condition that already holds
        // returns at once. The short sleep gives other threads time to queue work, which settle()
        // then runs here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            screen.settle();
        }
        return true;
    }

    // Members are built in this order: `screen` needs `scope`, and `host` needs `log`. They are
    // destroyed in reverse, so the controller reference goes before the application scope.
    ui::testing::ApplicationScope scope;
    dc::ScreenDriver screen{scope};
    CallLog log = testing::makeCallLog();
    std::shared_ptr<testing::RecordingHostDelegate> host = std::make_shared<testing::RecordingHostDelegate>(log);
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<dc::HostingController> controller;
};

TEST_F(SettingsTest, VersionRowsCopyTheWholeList) {
    host->versions = {{"Offline", "252.1"}, {"Runtime", "58.0"}};
    show(registry);
    auto driver = tree();
    EXPECT_EQ(driver.navigationTitle(), "Settings");
    EXPECT_EQ(driver.navigationTitleDisplayMode(), dc::TitleDisplayMode::inlineMode);
    auto row = driver.findText("Runtime");
    EXPECT_NO_THROW(driver.findText("58.0"));
    EXPECT_EQ(driver.contextMenu(row), std::vector<std::string>{"Copy"});

    // The view may read the versions several times while it is built, so only the increase caused
    // by the copy is checked.
    const long asked = countOf(log, "versionInfo");
    driver.chooseFromContextMenu(row, "Copy");
    EXPECT_EQ(scope.app().pasteboard().string(), "Offline = 252.1\nRuntime = 58.0\n");
    EXPECT_EQ(countOf(log, "versionInfo"), asked + 1);  // read again for the copy
    EXPECT_EQ(countOf(log, "setTTL"), 0);
}

TEST_F(SettingsTest, AnEmptyListHasNoRowsToCopy) {
    show(registry);
    auto driver = tree();
    EXPECT_TRUE(driver.findAll(dc::ElementKind::hstack).empty()) << screen.dump();
}

TEST_F(SettingsTest, RebootstrapReloadsAtOnceWithoutConfirmation) {
    show(registry);
    auto driver = tree();
    // Taps through the driver without the settle() that the tap() helper adds, so the reload must
    // already be logged when the tap returns.
    driver.tap(driver.findText("Rebootstrap"));
    EXPECT_EQ(countOf(log, "reload"), 1);
    EXPECT_TRUE(driver.presented().empty());
}

TEST_F(SettingsTest, ClearingAsksFirstAndClearsOnceOnYes) {
    show(registry);
    tap("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA");
    auto driver = tree();
    auto alerts = driver.presented();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].info().title, "clear_cached_data_alert_title");
    EXPECT_EQ(alerts[0].info().message, "clear_cached_data_alert_message");
    // Declining must close the alert and leave the cache alone; the second round below then shows
    // that the question can be asked again.
    driver.choose(alerts[0], "LABEL_NO");
    screen.settle();
    EXPECT_TRUE(tree().presented().empty());
    EXPECT_EQ(countOf(log, "clearCache"), 0);

    tap("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA");
    auto again = tree();
    again.choose(again.presented().at(0), "LABEL_YES");
    screen.settle();
    EXPECT_EQ(countOf(log, "clearCache"), 1);
    EXPECT_TRUE(tree().presented().empty());
}

TEST_F(SettingsTest, ActionsStayEnabledWithoutARunningPrimer) {
    auto wrongType = std::make_shared<testsupport::ServiceRegistry>();
    // This must be the identifier the view looks up, so that a service is found and only its type
    // is wrong; otherwise the case would repeat "no primer".
    wrongType->add({"QuintarelPrimer", 1}, std::make_shared<NotAPrimer>());
    const struct {
        std::string name;
        std::shared_ptr<tessaline::ServiceProvider> provider;
    } cases[] = {{"no registry", nullptr}, {"no primer", registry}, {"another type", wrongType}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        show(each.provider);
        EXPECT_TRUE(enabled("Rebootstrap"));
        EXPECT_TRUE(enabled("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA"));
    }
}

// The real primer, kept InProgress by a priming request the network holds.
TEST_F(SettingsTest, ActionsAreDisabledWhileThePrimerSyncsUntilTheScreenOpensAgain) {
    auto network = std::make_shared<testsupport::HeldNetwork>();
    auto primer = quintarel::QuintarelPrimer::make();
    registry->add(quintarel::QuintarelPrimer::serviceIdentifier(), primer);
    // The primer gets its network from this API, so it has to be configured before the sync
    // starts.
    primer->configure(api(registry, network));
    primer->performSync();
    // Once the request has reached the network and stays unanswered, the primer cannot finish, so
    // the status is stable while the screen opens.
    ASSERT_TRUE(network->waitForRequests(1));
    ASSERT_EQ(primer->primerStatus(), quintarel::PrimingStatus::inProgress());

    show(registry);
    ASSERT_TRUE(waitFor([&] { return !enabled("Rebootstrap"); })) << screen.dump();
    // Each row asks once; the second answer may still be on its way and must be taken before the sync ends.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The condition is only that the time has passed, so this keeps draining the main queue for
    // 300 ms; the result is not needed.
    waitFor([&] { return std::chrono::steady_clock::now() > settled; });
    EXPECT_FALSE(enabled("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA"));
    tap("Rebootstrap");
    EXPECT_EQ(countOf(log, "reload"), 0);

    // Fails the held request. The test needs only that the primer leaves the in-progress state,
    // not which state follows.
    network->answer(0, std::nullopt, platform::foundation::makeError(platform::foundation::GenericError("offline")));
    ASSERT_TRUE(waitFor([&] { return !(primer->primerStatus() == quintarel::PrimingStatus::inProgress()); }));
    // Gives a late status change time to reach the view, so the check below shows a kept state and
    // not an update still under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen.settle();
    EXPECT_FALSE(enabled("Rebootstrap"));  // not asked again while the screen stays open

    // A new view asks the primer again, finds no sync in progress and enables both rows once the
    // answers arrive.
    show(registry);
    EXPECT_TRUE(waitFor([&] { return enabled("Rebootstrap") && enabled("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA"); }));
}

}  // namespace
}  // namespace wendrith
