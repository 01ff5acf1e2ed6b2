/*
 * Tests the account-details screen and the network-monitor screen, first through their models and
 * then through views rendered in a host and tapped by a driver. Account tests build a fake
 * account, hand it to the model or set it as the current user, and compare fields or rendered
 * text. Network tests feed made-up records to an inspector and watch how the monitor's on/off
 * value follows it. The logger and the current user are shared between tests, so the log is
 * cleared before counting and the user is reset afterwards. In the screen tests, the account or
 * the monitor is in place before the first render.
 */
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/Models/UserDetailsModel.h"
#include "Tarvelle/Sources/Views/NetworkMonitorView.h"
#include "Tarvelle/Sources/Views/UserDetailsView.h"

#include <gtest/gtest.h>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
namespace sdk = outside::quorvanesdk;
using platform::foundation::URL;

// Passing nullopt for the instance leaves the credentials without an instance URL, which is how
// tests reach the empty org URL. The ids are fixed, so expected texts can name 00DORG directly.
std::shared_ptr<sdk::QVUserAccount> account(std::optional<URL> instance, sdk::QVIdentityData identity) {
    sdk::QVOAuthCredentials::Endpoints endpoints;
    endpoints.instanceUrl = std::move(instance);
    return std::make_shared<sdk::QVUserAccount>(
        "005A", "00DORG", std::make_shared<sdk::QVOAuthCredentials>(endpoints, std::nullopt), std::move(identity));
}

sdk::QVIdentityData fullIdentity() {
    sdk::QVIdentityData identity;
    identity.userName = "ada@org.example";
    identity.displayName = "Ada Lovelace";
    identity.email = "ada@example.test";
    identity.pictureUrl = URL::fromString("https://org.example/profile/ada.png");
    return identity;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::size_t loggedCount(const std::string& message) {
    std::size_t count = 0;
    // Adds 1 for each entry whose whole message equals the argument; a message that merely
    // contains it adds 0.
    for (const auto& entry : AppLogger::logger()->entries()) count += entry.message == message;
    return count;
}

TEST(UserDetailsModelTest, CopiesTheAccountOrLogsAndKeepsItsFields) {
    AppLogger::logger()->clear();
    UserDetailsModel model;
    int changes = 0;
    // The sink writes to a local by reference, so the counter is declared first and outlives the
    // subscription.
    auto subscription = model.objectWillChange().sink([&](auto) { ++changes; });

    model.updateDetails(account(URL::fromString("https://org.example"), fullIdentity()));
    // Six matches the six fields read below, so publishing another field on the model would change
    // this number.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(model.username.get(), "ada@org.example");
    EXPECT_EQ(model.email.get(), "ada@example.test");
    EXPECT_EQ(model.orgId.get(), "00DORG");
    EXPECT_EQ(model.orgUrl.get(), "https://org.example");
    EXPECT_EQ(model.displayName.get(), "Ada Lovelace");
    EXPECT_EQ(model.pictureUrl.get(), URL::fromString("https://org.example/profile/ada.png"));

    // A null account must leave the earlier values in place and add one error entry. Its level is
    // checked before the next update, because back() sees only the newest entry.
    model.updateDetails(nullptr);
    EXPECT_EQ(model.username.get(), "ada@org.example");
    EXPECT_EQ(loggedCount("[Tarvelle/UserDetailsModel] Could not obtain current user idData."), 1u);
    EXPECT_EQ(AppLogger::logger()->entries().back().level, sdk::QVSDKLogger::Level::error);

    // An account with blank identity data is not treated like a missing one: it overwrites the
    // fields. An empty display name becomes nullopt, while an empty email stays an empty string.
    model.updateDetails(account(std::nullopt, sdk::QVIdentityData{}));
    EXPECT_EQ(model.orgUrl.get(), std::nullopt);
    EXPECT_EQ(model.displayName.get(), std::nullopt);
    EXPECT_EQ(model.pictureUrl.get(), std::nullopt);
    EXPECT_EQ(model.email.get(), "");
}

// Shows the account details while its toggle is on, so each tap on "toggle" shows or hides the screen.
class ShowingDetails : public d::Component {
public:
    d::Element body(d::BuildContext& ctx) const override {
        auto shown = ctx.state("shown", true);
        // The button captures its own copy of the state handle, and mutable lets it call set on
        // that copy. While hidden, an empty element takes the place of the details.
        return d::vstack(d::StackSpec{}, d::button("toggle", [shown]() mutable { shown.set(!shown.get()); }),
                         shown.get() ? d::component<UserDetailsView>() : d::Element());
    }
};

class AccountDetailsScreenTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }
    // Runs while the host is still alive, since members are destroyed after TearDown. Without it
    // the account would still be signed in for the next test.
    void TearDown() override { sdk::QVUserAccountManager::shared().setCurrentUser(nullptr); }

    std::string text() { return driver.text(driver.root()); }

    // Declaration order matters: the driver is built from the host and the scope's clock, so both
    // must come before it and outlive it.
    ui::testing::ApplicationScope scope;
    d::Host host{d::component<ShowingDetails>()};
    d::Driver driver{host, scope.clock()};
};

TEST_F(AccountDetailsScreenTest, ShowsTheRowsOfTheSignedInAccount) {
    sdk::QVUserAccountManager::shared().setCurrentUser(account(URL::fromString("https://org.example"), fullIdentity()));
    host.render();
    driver.settle();
    // Labels are expected as their keys, not as readable wording, each followed by its value.
    EXPECT_EQ(text(),
              "toggle account-details-displayname Ada Lovelace account-details-username ada@org.example "
              "account-details-email ada@example.test account-details-org-id 00DORG account-details-org-url "
              "https://org.example");
    EXPECT_EQ(driver.navigationTitle(), "account-details-title");
    EXPECT_EQ(driver.navigationTitleDisplayMode(), d::TitleDisplayMode::inlineMode);
    const auto dump = d::dump(host);
    // The picture has no text of its own in the string above, so its URL is looked up in the dump.
    EXPECT_NE(dump.find("https://org.example/profile/ada.png"), std::string::npos) << dump;
    // Four gray5 dividers: none below the last row.
    EXPECT_EQ(occurrences(dump, "#DDDBDA"), 4u) << dump;
}

TEST_F(AccountDetailsScreenTest, NobodySignedInShowsThePlaceholderAndEmptyRowsAndLogsEachShowing) {
    host.render();
    driver.settle();
    // Each row keeps its (empty) value text.
    EXPECT_EQ(text(),
              "toggle account-details-displayname  account-details-username  account-details-email  "
              "account-details-org-id  account-details-org-url ");
    const auto dump = d::dump(host);
    EXPECT_EQ(dump.find("https://"), std::string::npos) << dump;
    EXPECT_NE(dump.find("216"), std::string::npos) << dump;
    EXPECT_EQ(loggedCount("[Tarvelle/UserDetailsModel] Could not obtain current user idData."), 1u);

    // The first tap hides the details and the second shows them again. The log is not cleared in
    // between, so the total goes from 1 to 2.
    driver.tap(driver.findText("toggle"));
    driver.tap(driver.findText("toggle"));
    driver.settle();
    EXPECT_EQ(loggedCount("[Tarvelle/UserDetailsModel] Could not obtain current user idData."), 2u);
}

TEST_F(AccountDetailsScreenTest, AnAccountWithoutPictureOrInstanceShowsThePlaceholderAndAnEmptyOrgURL) {
    auto identity = fullIdentity();
    identity.pictureUrl.reset();
    identity.displayName.clear();
    sdk::QVUserAccountManager::shared().setCurrentUser(account(std::nullopt, identity));
    host.render();
    driver.settle();
    EXPECT_EQ(text(),
              "toggle account-details-displayname  account-details-username ada@org.example account-details-email "
              "ada@example.test account-details-org-id 00DORG account-details-org-url ");
    EXPECT_EQ(d::dump(host).find("https://"), std::string::npos);
}

// Each test gets its own inspector, so recordings don't carry over. Monitors are locals of the
// test body and are gone before the inspector is destroyed.
class NetworkMonitorTest : public ::testing::Test {
protected:
    ui::testing::ApplicationScope scope;
    sdk::QVTrafficInspector inspector;
};

sdk::QVTrafficRecord request(std::string url) { return sdk::QVTrafficRecord{"GET", std::move(url), 200, 0, 1, 0, 0}; }

TEST_F(NetworkMonitorTest, ToggleRecordsAllButOAuthAndTwiceLeavesItOff) {
    auto monitor = std::make_shared<NetworkMonitor>(inspector);
    EXPECT_FALSE(monitor->enabled.get());
    monitor->toggle();
    EXPECT_TRUE(monitor->enabled.get());
    EXPECT_TRUE(inspector.isRecording());
    // The token request must be dropped and the data request kept, leaving one record. The size
    // check is an ASSERT because the next line indexes the first element.
    inspector.record(request("https://org.example/services/oauth2/token"), inspector.epoch());
    inspector.record(request("https://org.example/services/data/v58.0/kobjects"), inspector.epoch());
    ASSERT_EQ(inspector.records().size(), 1u);
    EXPECT_EQ(inspector.records()[0].url, "https://org.example/services/data/v58.0/kobjects");

    // Clearing empties the records but must not stop the recording.
    monitor->clear();
    EXPECT_TRUE(inspector.records().empty());
    EXPECT_TRUE(monitor->enabled.get());
    monitor->toggle();
    EXPECT_FALSE(monitor->enabled.get());
    EXPECT_FALSE(inspector.isRecording());
}

TEST_F(NetworkMonitorTest, ARecordingStartedBeforeFirstUseShowsAsOn) {
    // Recording starts before the monitor exists, so the monitor has to take its initial value
    // from the inspector.
    inspector.start();
    NetworkMonitor monitor(inspector);
    EXPECT_TRUE(monitor.enabled.get());
}

TEST_F(NetworkMonitorTest, TheButtonsToggleClearAndShowTheListWithoutChangingEnabled) {
    auto monitor = std::make_shared<NetworkMonitor>(inspector);
    // The record list is presented from this controller, so it must be the window's root before
    // the show button is tapped.
    auto root = std::make_shared<ui::ViewController>();
    scope.window()->setRootViewController(root);
    d::Host host(d::component<NetworkMonitorView>(monitor));
    d::Driver driver(host, scope.clock());
    host.render();
    EXPECT_EQ(driver.text(driver.root()), "start-network-monitoring clear-network-monitoring show-network-monitoring");

    driver.tap(driver.findText("start-network-monitoring"));
    EXPECT_TRUE(monitor->enabled.get());
    // A missing label makes findText throw, so this checks that the button changed from start to
    // stop.
    EXPECT_NO_THROW(driver.findText("stop-network-monitoring"));
    // Gives the later clear something to remove; otherwise the empty check would prove nothing.
    inspector.record(request("https://org.example/a"), inspector.epoch());

    driver.tap(driver.findText("show-network-monitoring"));
    driver.advance(ui::Seconds{1});  // the list finishes appearing
    ASSERT_NE(root->presentedViewController(), nullptr);
    EXPECT_FALSE(root->presentedViewController()->isBeingPresented());
    // The driver works on the monitor's own host, so this button is tapped while the list is still
    // presented.
    driver.tap(driver.findText("clear-network-monitoring"));
    EXPECT_TRUE(inspector.records().empty());
    EXPECT_TRUE(monitor->enabled.get());

    const auto dump = d::dump(host);
    EXPECT_NE(dump.find("pad(h8)"), std::string::npos) << dump;
    // This is the colour counted as dividers on the account screen; the monitor view must draw
    // none.
    EXPECT_EQ(dump.find("#DDDBDA"), std::string::npos) << dump;
}

}  // namespace
}  // namespace tarvelle
