// Record browsing in the host program: the program's entry against the demo-mode server, signed in on the
// SDK's login screen; the Records tab walks object types, records and quick actions, launches one and
// opens one in the page-reference playground.
#include "Corvessa/Container/HybridContainer.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Nolvaren/Classes/Domain/NolvarenHostingViewController.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/Tests/WebViewTestSupport.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "Tarvelle/Tests/LoginScreen.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using outside::quorvanesdk::QVApplication;

// Holds a whole running program: server, main loop, application and data root live as long as one
// test. The helpers turn work that finishes at some later time into conditions to poll.
class RecordBrowsingEndToEndTest : public ::testing::Test {
protected:
    RecordBrowsingEndToEndTest() {
        // The server must be running before its certificate and address are read below, and both
        // must be set before the application launches and shows the login screen.
        testsupport::startDemoMode(server, 5);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVSDKAuthHelper::setLoginServerURL(server.baseURL());
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        // The launch names its delegate by a string, so the classes have to be registered before
        // signIn.
        registerApplicationClasses();
    }
    ~RecordBrowsingEndToEndTest() override {
        // The trust anchor is process-wide; clearing it keeps this server's certificate authority
        // from being accepted after the test.
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    // Runs the main loop until `done` holds; false after `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Runs in slices of 50 ms so that the limit is checked even when the condition never
        // holds. The condition is evaluated many times and must bear that.
        while (!loop.runUntil(done, std::chrono::milliseconds(50))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
    // Runs the main loop, settling `driver`'s screen, until `done` holds.
    bool settleUntil(d::Driver& driver, const std::function<bool()>& done) {
        // Settles before each check, so that the condition sees a screen that has taken in what
        // arrived since the last one.
        return runUntil([&] {
            driver.settle();
            return done();
        });
    }
    static bool shows(const d::Driver& driver, std::string_view text) {
        // The driver throws when the text is missing; answering false instead lets a caller poll
        // for text that has yet to appear.
        try {
            driver.findText(text);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Usable only after the launch: without a connected scene, at(0) throws.
    std::shared_ptr<ui::Window> window() const {
        const auto scene = application.connectedScenes().at(0);
        return std::dynamic_pointer_cast<SceneDelegate>(scene->delegate)->window;
    }
    // Null while the root is something else, such as the login screen; signIn waits on that.
    std::shared_ptr<ui::TabBarController> tabs() const {
        return std::dynamic_pointer_cast<ui::TabBarController>(window()->rootViewController());
    }
    // Joins all the log's entries, to go with a failed wait that would otherwise say only that
    // time ran out.
    std::string logTail() const {
        std::string text;
        for (const auto& entry : AppLogger::logger()->entries()) text += entry.message + "\n";
        return text;
    }

    // Signs the test user in on the login screen and waits for the shell's tabs.
    void signIn() {
        application.launch("AppDelegate");
        // The login screen must already be the root when launch returns; there is no wait for it.
        ASSERT_TRUE(tarvelle::testing::signInOnTheLoginScreen(*window()));
        // Signing in replaces the root, so the first condition is that it is a tab bar controller
        // at all, the second that it has tabs. This wait gets 120 seconds, twice the default.
        ASSERT_TRUE(runUntil([&] { return tabs() && !tabs()->viewControllers().empty(); }, std::chrono::seconds(120)))
            << logTail();
    }
    // Selects the "Records" tab; its stack's top screen, loaded.
    std::shared_ptr<ui::NavigationController> selectRecordsTab() {
        const auto controllers = tabs()->viewControllers();
        // Looks the tab up by title, so its place in the bar does not matter. Null means that no
        // tab has the title, or that its controller is not a navigation controller.
        const auto records = std::find_if(controllers.begin(), controllers.end(),
                                          [](const auto& tab) { return tab->tabBarItem().title == "Records"; });
        if (records == controllers.end()) return nullptr;
        // The distance from the beginning is the index: a match on the third tab gives 2.
        tabs()->setSelectedIndex(static_cast<int>(records - controllers.begin()));
        return std::dynamic_pointer_cast<ui::NavigationController>(*records);
    }

    // Members are destroyed in reverse order, so the application goes first, while the loop, the
    // server and the data root it works with still exist.
    testsupport::TemporaryDataRoot dataRoot{"RecordBrowsingEndToEnd."};
    testsupport::PlatformServer server;
    platform::web::MainLoop loop;
    platform::foundation::ManualClock clock;
    QVApplication application;
};

TEST_F(RecordBrowsingEndToEndTest, RecordBrowsingEndToEndWalksTypesRecordsAndActionsAndLaunchesOne) {
    // A failed ASSERT inside signIn leaves only signIn; this wrapper makes the test stop as well.
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto stack = selectRecordsTab();
    ASSERT_NE(stack, nullptr);
    const auto page = std::dynamic_pointer_cast<d::HostingController>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    // Called for its effect, not its result: the page's view is loaded before the driver starts on
    // its host.
    page->view();
    d::Driver driver(page->host(), clock);

    // The object types of the server's record set, sorted by label, each in the layout's row template.
    ASSERT_TRUE(settleUntil(driver, [&] { return shows(driver, "Accounts"); })) << driver.dump() << logTail();
    // The dump is compared whole, so an extra row or a changed order fails too. The rectangles
    // stand between rows: three types, two rectangles.
    EXPECT_EQ(driver.dump({.modifiers = false}), R"(RVLRootView > UVMMapper > Group
  UVMMap > KObjectsListView > NavigationStack
    VStack [listview_kobjects] bg #FFFFFF title "Object Types" inline
      ScrollView
        LazyVStack(leading, 0)
          LazyVStack(leading, 0)
            Link "Accounts"
              UVMMap > RVLRowView > HStack(top)
                VStack(leading, 0) [row_Account] 14
                  Text "Accounts" 14 semibold #181818
                  Spacer
                Spacer
            Rectangle
          LazyVStack(leading, 0)
            Link "Contacts"
              UVMMap > RVLRowView > HStack(top)
                VStack(leading, 0) [row_Contact] 14
                  Text "Contacts" 14 semibold #181818
                  Spacer
                Spacer
            Rectangle
          LazyVStack(leading, 0)
            Link "Opportunities"
              UVMMap > RVLRowView > HStack(top)
                VStack(leading, 0) [row_Opportunity] 14
                  Text "Opportunities" 14 semibold #181818
                  Spacer
                Spacer
)");

    // The type's recently viewed records: the server's records, the same the offline home lists.
    driver.tap(driver.findText("Accounts"));
    ASSERT_TRUE(settleUntil(driver, [&] { return shows(driver, "Account 1"); })) << driver.dump() << logTail();
    const auto records = driver.dump({.modifiers = false});
    // A link's text joins the record's name and its id, as in "Account 1 Account-1".
    for (int index = 1; index <= 5; ++index) {
        const auto id = "Account-" + std::to_string(index);
        EXPECT_NE(records.find("Link \"Account " + std::to_string(index) + " " + id + "\""), std::string::npos) << records;
    }
    // The loop alone would accept a longer list; this shows that it ends after the fifth record.
    EXPECT_EQ(records.find("Account-6"), std::string::npos) << records;

    // The record's quick actions: only the type's web component actions with a describe link.
    driver.tap(driver.findText("Account 1"));
    ASSERT_TRUE(settleUntil(driver, [&] { return shows(driver, "Log a Call"); })) << driver.dump() << logTail();
    // Depth 3 is the type list plus the two screens pushed by the taps on "Accounts" and "Account
    // 1".
    EXPECT_EQ(driver.dump({.modifiers = false}), R"(RVLRootView > UVMMapper > Group
  UVMMap > KObjectsListView > NavigationStack depth 3
    QuickActionListView title "Account 1" > VStack [listview_quickactions] title "Quick Actions" inline bg #F3F2F2
      QuickActionTitleView > VStack(leading) bg #FFFFFF
        HStack
          Text "Account" subheadline #000000
          Spacer
        Text "Account 1" subheadline #747474
        Text "Account-1" subheadline #747474
      List
        Button "Log a Call Account.LogACall"
          RecordView > RVLRowView [row_Account.LogACall] > HStack(top)
            VStack(leading, 0) [row_LogACall] 14
              Text "Log a Call" 14 semibold #181818
              Spacer
              Text "Account.LogACall" #747474
            Spacer
)");

    // A developer swipes the action open in the playground, which shows its page reference.
    const auto buttons = driver.findAll(d::ElementKind::button);
    // The swipe actions belong to the button and not to the text in it, so the row is found among
    // the buttons, by its label and action name joined.
    const auto row = std::find_if(buttons.begin(), buttons.end(), [&](const d::ElementHandle& button) {
        return driver.text(button) == "Log a Call Account.LogACall";
    });
    ASSERT_NE(row, buttons.end());
    const auto swipes = driver.swipeActions(*row, d::HorizontalEdge::trailing);
    ASSERT_EQ(swipes.size(), 1u);
    driver.tap(swipes[0]);
    // The playground can be on screen before its "Navigate" is enabled, so the wait asks for both.
    ASSERT_TRUE(settleUntil(driver, [&] {
        return driver.findComponents<PageRefsPlaygroundView>().size() == 1 &&
               driver.isEnabled(driver.findText("Navigate"));
    })) << driver.dump();
    const auto playground = driver.dump({.modifiers = false});
    // Searched one by one, so the order of the fields in the page reference does not matter.
    for (const char* line : {"\"actionName\": \"Account.LogACall\"", "\"objectApiName\": \"Account\"",
                             "\"recordId\": \"Account-1\"", "\"type\": \"standard__quickAction\""}) {
        EXPECT_NE(playground.find(line), std::string::npos) << line << playground;
    }
    driver.tap(driver.find("close"));
    driver.settle();
    // The playground must be gone before the action is tapped on the list beneath it.
    EXPECT_TRUE(driver.presented().empty());

    // A tap launches the action: the runtime's hybrid page is pushed and shows the action on its record.
    const auto top = stack->topViewController();
    driver.tap(driver.findText("Log a Call"));
    ASSERT_TRUE(runUntil([&] { return stack->topViewController() != top; })) << logTail();
    ASSERT_NE(std::dynamic_pointer_cast<nolvaren::NolvarenHostingViewController>(stack->topViewController()), nullptr);
    stack->topViewController()->view();
    // The test has no direct handle on the runtime, so it goes through the shared container to the
    // shell and asks for the plugin by name. Each step is asserted before the next uses it.
    const auto shell = std::dynamic_pointer_cast<ShellApplication>(ApplicationContainer::shared().wendrithApp());
    ASSERT_NE(shell, nullptr);
    const auto runtime =
        std::dynamic_pointer_cast<nolvaren::Nolvaren>(shell->wendrithApplication()->getPluginWithName("Nolvaren"));
    ASSERT_NE(runtime, nullptr);
    // A pushed page has not necessarily finished loading. Reading the document has to wait until
    // the navigation reports success, or the elements queried below might not exist yet.
    ASSERT_TRUE(runUntil([&] {
        const auto launched = runtime->nolvarenNavigation()->lastViewController();
        return launched && launched->navigationIsSucess() == true;
    })) << logTail();
    // Gathers the three values in one JSON string, so a single comparison covers them; stringify
    // keeps the keys in the order written: id, type, name.
    const auto shown = platform::web::testing::runScript(
        loop, *runtime->hybridContainerManager()->hybridContainer()->webView(),
        "JSON.stringify({id: document.querySelector('.record-page').dataset.recordId,"
        " type: document.querySelector('.record-type').textContent,"
        " name: document.getElementById('record-name').textContent})");
    ASSERT_TRUE(shown.isSuccess());
    EXPECT_EQ(shown.value(), R"({"id":"Account-1","type":"Account · Log A Call","name":"Account 1"})");
}

}  // namespace
}  // namespace tarvelle
