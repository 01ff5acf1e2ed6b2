/*
 * Drives the whole profile menu as a user would: open it from a navigation controller, tap an
 * option, then look at what was called and whether the menu is still there. The recording host
 * managers write into one shared log, which also notes whether the menu was already closing at
 * that moment. Options that open a sheet or dialog are followed through the declarative tree, and
 * the offline records option through a recording navigator. Dismissal completes when the screen
 * settles, so the tests settle before they expect the menu to be gone.
 */
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tessaline/PlatformAPI.h"
#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "TestSupport/Priming/PrimingAssembly.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuDrawer.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsView.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuTableViewCell.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/SettingsView.h"
#include "Wendrith/Tests/RecordingHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendrith {
namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;
using testing::countOf;

// Runs the toolbar button titled `title` declared in `element`'s subtree, as a tap on it does (the
// driver reaches toolbars of the tree only, not of a sheet's content).
bool tapToolbarButton(const dc::Element& element, std::string_view title) {
    // The element's own toolbars are searched first, then its children, depth first, and the first
    // match ends the search. The item must be a button whose first child is a text equal to
    // `title`; the check for empty children has to come before children()[0]. The action is called
    // directly, and false means no such button was found.
    for (const dc::Toolbar* toolbar : element.modifiersOf<dc::Toolbar>()) {
        for (const auto& item : toolbar->items) {
            const auto& content = item.content;
            if (content.kind() == dc::ElementKind::button && !content.children().empty() &&
                content.children()[0].kind() == dc::ElementKind::text &&
                content.children()[0].spec<dc::TextSpec>().text == title) {
                content.spec<dc::ButtonSpec>().action();
                return true;
            }
        }
    }
    for (const auto& child : element.children())
        if (tapToolbarButton(child, title)) return true;
    return false;
}

// In the order of the screen: the first key is the first table, the next six the second and the
// last two the third.
const std::vector<std::string> kOptionKeys{
    "APP_LAUNCHER_TITLE",        "MY_OFFLINE_RECORDS_TITLE", "MAIN_SETTINGS_HELP",
    "PROFILE_MENU_FEEDBACK",     "OFFLINE_APP_DEBUG_CONSOLE", "OFFLINE_APP_SEND_LOGS",
    "MAIN_SETTINGS_TITLE",       "PROFILE_MENU_CHANGEACCOUNT", "MAIN_SETTINGS_LOGOUT"};

// A tab's navigation controller whose profile button opens the menu, over recording host managers.
class ProfileMenuTest : public ::testing::Test {
public:
    void SetUp() override {
        scope.window()->setRootViewController(navigation);
        screen.settle();
        // Each host call notes whether the menu had been asked to close by then.
        log->note = [this] { return menu() && menu()->isBeingDismissed() ? " (closing)" : ""; };
    }
    void TearDown() override {
        // The note captures this fixture and reads the menu through it, so it is removed before
        // the window and the registry are taken apart.
        log->note = nullptr;
        scope.window()->setRootViewController(nullptr);
        screen.settle();
        registry->removeAll();
    }

    void open() {
        // The returned transitioning delegate is kept in a member so that it lives on after this
        // call, while the menu is open and when it closes. Opening again replaces it.
        transition = presentProfileMenu(navigation, applicationAPI, servicesManager, navigator, platformAPI, host);
        screen.settle();
    }
    std::shared_ptr<dc::HostingController> menu() const {
        // Null when nothing is presented, and also when something other than a hosting controller
        // is.
        return std::dynamic_pointer_cast<dc::HostingController>(navigation->presentedViewController());
    }
    void tapOption(const std::string& key) { screen.tap(screen.find("profileMenuCell_" + key)); }
    // Dereferences menu(), so the menu must be open.
    dc::Driver tree() { return screen.declarative(*menu()); }
    // The option labels of the three sections, top to bottom.
    std::vector<std::string> optionLabels() {
        std::vector<std::string> labels;
        for (const auto& table : screen.imperative().findAll<ProfileMenuOptionsView>())
            for (const auto& option : table->menuOptions()) labels.push_back(option.label);
        return labels;
    }

    ui::testing::ApplicationScope scope;
    dc::ScreenDriver screen{scope};
    std::shared_ptr<ui::NavigationController> navigation =
        ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    // Shared by the recording managers and the host delegate, so their calls land in one list in
    // the order they happen. It is declared before them because their initialisers use it, as they
    // do the registry.
    testing::CallLog log = testing::makeCallLog();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    ApplicationAPI applicationAPI{std::make_shared<testing::RecordingUserManager>(log), nullptr,
                                  std::make_shared<testing::RecordingAppLauncher>(log),
                                  std::make_shared<testing::RecordingFeedbackManager>(log)};
    std::shared_ptr<ServicesManaging> servicesManager =
        std::make_shared<testing::RecordingServicesManager>(log, registry);
    std::shared_ptr<testsupport::RecordingNavigation> navigator = std::make_shared<testsupport::RecordingNavigation>();
    // Carries the user shown in the menu and the same registry that the services manager hands
    // out, so a service added there is available to both.
    std::shared_ptr<tessaline::PlatformAPI> platformAPI = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "ada@example.com", "Ada Lovelace", std::nullopt,
                        std::nullopt),
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, registry);
    std::shared_ptr<testing::RecordingHostDelegate> host = std::make_shared<testing::RecordingHostDelegate>(log);
    std::shared_ptr<OfflineDrawerTransitioningDelegate> transition;
};

TEST_F(ProfileMenuTest, OpensInTheDrawerWithNineOptionsNamedByTheirKeys) {
    open();
    ASSERT_TRUE(menu());
    // The drawer takes 331.5 of the window's 390 points, which is 85 percent, and its full height.
    EXPECT_EQ(menu()->view()->frame(), ui::Rect({0, 0}, {331.5, 844}));
    EXPECT_EQ(optionLabels(), kOptionKeys);  // no string table: every label is its key
    // find() throws when there is no such node, so not throwing is the proof that the cell exists.
    for (const auto& key : kOptionKeys) EXPECT_NO_THROW(screen.find("profileMenuCell_" + key)) << key;
    EXPECT_EQ(screen.text(screen.find("offlineApp_title")), "Offline App");
    EXPECT_EQ(screen.text(screen.find("userInfo")), "Ada Lovelace ada@example.com");
    EXPECT_NO_THROW(screen.find("profileMenu"));
    // Opening the menu must not reach the host; calls wait for a tap.
    EXPECT_TRUE(log->calls.empty());
}

// The open menu as a person reads it: the drawer over the tab, the title, the three option tables, the
// user and the dimmed overlay. The option tables are laid out in the size of the hosting view.
TEST_F(ProfileMenuTest, TheOpenMenuReadsAsExpected) {
    open();
    // The View at the end of each table is its footer, and its y is the number of rows times 48:
    // 48 for one row, 288 for six, 96 for two. The height 2.22507e-308 is the smallest positive
    // normal double as printed. Cells with a utility icon print a bare ImageView, so their icons
    // are checked in the next test.
    const std::string expected = R"(Window 390x844
  NavigationController > top: ViewController
    NavigationBar @0,47 390x44
    View
    presents: HostingController @0,0 331.5x844 gestures(swipe left dismissDrawer) > ProfileMenu > ProfileMenuOptionsList [profileMenu] > Group
      Rectangle
      VStack(center, 0) bg #F2F2F7
        HStack(center, 8) [offlineApp_title]
          Image "offlineIcon"
          Text "Offline App" #181818 16 bold
        Representable(ProfileMenuOptionsListView)
        Representable(ProfileMenuOptionsListView)
        VStack
          HStack(center, 11) [userInfo]
            RemoteImage > Image "defaultavatar"
            VStack(leading, 0)
              Text "Ada Lovelace" #181818 14 bold
              Text "ada@example.com" #747474 14
          Representable(ProfileMenuOptionsListView)
      ProfileMenuOptionsView insetGrouped @0,0 390x844
        View @0,0 0x2.22507e-308
        section
          ProfileMenuTableViewCell [profileMenuCell_APP_LAUNCHER_TITLE]
            ImageView image app-launcher-color
            Label "APP_LAUNCHER_TITLE"
        View @0,48 390x2.22507e-308
      ProfileMenuOptionsView insetGrouped @0,0 390x844
        View @0,0 0x2.22507e-308
        section
          ProfileMenuTableViewCell [profileMenuCell_MY_OFFLINE_RECORDS_TITLE]
            ImageView image my-offline-records-case-icon
            Label "MY_OFFLINE_RECORDS_TITLE"
          ProfileMenuTableViewCell [profileMenuCell_MAIN_SETTINGS_HELP]
            ImageView
            Label "MAIN_SETTINGS_HELP"
          ProfileMenuTableViewCell [profileMenuCell_PROFILE_MENU_FEEDBACK]
            ImageView
            Label "PROFILE_MENU_FEEDBACK"
          ProfileMenuTableViewCell [profileMenuCell_OFFLINE_APP_DEBUG_CONSOLE]
            ImageView
            Label "OFFLINE_APP_DEBUG_CONSOLE"
          ProfileMenuTableViewCell [profileMenuCell_OFFLINE_APP_SEND_LOGS]
            ImageView image velmora-bolt-icon
            Label "OFFLINE_APP_SEND_LOGS"
          ProfileMenuTableViewCell [profileMenuCell_MAIN_SETTINGS_TITLE]
            ImageView
            Label "MAIN_SETTINGS_TITLE"
        View @0,288 390x2.22507e-308
      ProfileMenuOptionsView insetGrouped @0,0 390x844
        View @0,0 0x2.22507e-308
        section
          ProfileMenuTableViewCell [profileMenuCell_PROFILE_MENU_CHANGEACCOUNT]
            ImageView
            Label "PROFILE_MENU_CHANGEACCOUNT"
          ProfileMenuTableViewCell [profileMenuCell_MAIN_SETTINGS_LOGOUT]
            ImageView
            Label "MAIN_SETTINGS_LOGOUT"
        View @0,96 390x2.22507e-308
      OfflineDrawerOverlayView [closeProfileMenu] alpha 0.5 bg #000000 a11y button "CLOSE_PROFILE_MENU_BUTTON_LABEL" gestures(tap selectOverlay, swipe left selectOverlay))";
    // The raw string ends without a line break, whereas the dump ends with one.
    EXPECT_EQ(screen.dump({.modifiers = false}), expected + "\n");
}

TEST_F(ProfileMenuTest, OptionIconsAreTheBundleImagesAndTheGreyUtilityIcons) {
    open();
    // A row with a number expects a utility icon and leaves `image` unused; a row without one
    // expects the bundle image of that name.
    const struct {
        std::string key;
        std::optional<int> utilityIcon;
        std::string image;
    } cases[] = {
        {"APP_LAUNCHER_TITLE", {}, "app-launcher-color"},
        {"MY_OFFLINE_RECORDS_TITLE", {}, "my-offline-records-case-icon"},
        {"MAIN_SETTINGS_HELP", 77, ""},
        {"PROFILE_MENU_FEEDBACK", 36, ""},
        {"OFFLINE_APP_DEBUG_CONSOLE", 52, ""},
        {"OFFLINE_APP_SEND_LOGS", {}, "velmora-bolt-icon"},
        {"MAIN_SETTINGS_TITLE", 171, ""},
        {"PROFILE_MENU_CHANGEACCOUNT", 79, ""},
        {"MAIN_SETTINGS_LOGOUT", 104, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.key);
        auto cell = std::dynamic_pointer_cast<ProfileMenuTableViewCell>(
            std::get<std::shared_ptr<ui::View>>(screen.find("profileMenuCell_" + each.key)));
        // Tests the cell first and then its image, because the next line dereferences both.
        ASSERT_TRUE(cell && cell->iconView()->image());
        const ui::Image icon = *cell->iconView()->image();
        if (each.utilityIcon) {
            // Fatal, since the expectations below dereference the icon.
            ASSERT_TRUE(icon.designSystemIcon());
            EXPECT_EQ(icon.designSystemIcon()->number, *each.utilityIcon);
            EXPECT_EQ(icon.designSystemIcon()->size, 18);
            EXPECT_EQ(icon.designSystemIcon()->tint, ui::Color(0x74 / 255.0, 0x74 / 255.0, 0x74 / 255.0));
        } else {
            EXPECT_EQ(icon.name(), each.image);
            // A matching name does not show that there is a picture behind it, so the bitmap is
            // checked as well.
            EXPECT_TRUE(icon.hasBitmap());
        }
    }
}

TEST_F(ProfileMenuTest, EachOptionReachesTheHostClosingTheMenuFirstWhereItLeads) {
    // `calls` is the exact log after one tap. The suffix " (closing)" means the menu had been
    // asked to close before the host was called, so "showAppLauncher (closing)" fixes that order,
    // while plain "sendLogs" shows that the menu was left open. The offline records row closes
    // with an empty log because it goes to the navigator, and logout just asks for confirmation at
    // this point.
    const struct {
        std::string key;
        std::vector<std::string> calls;
        bool closes;
    } cases[] = {
        {"APP_LAUNCHER_TITLE", {"showAppLauncher (closing)"}, true},
        {"MAIN_SETTINGS_HELP", {"showAppHelp (closing)"}, true},
        {"PROFILE_MENU_FEEDBACK", {"showAppFeedback (closing)"}, true},
        {"PROFILE_MENU_CHANGEACCOUNT", {"showChangeAccount (closing)"}, true},
        {"OFFLINE_APP_SEND_LOGS", {"sendLogs"}, false},
        {"MY_OFFLINE_RECORDS_TITLE", {}, true},
        {"MAIN_SETTINGS_TITLE", {"versionInfo"}, false},
        {"OFFLINE_APP_DEBUG_CONSOLE", {"getServiceProvider"}, false},
        {"MAIN_SETTINGS_LOGOUT", {}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.key);
        log->calls.clear();
        open();
        tapOption(each.key);
        EXPECT_EQ(log->calls, each.calls);
        screen.settle();
        // Judged after settling: a menu that is on its way out is still presented until then.
        EXPECT_EQ(menu() == nullptr, each.closes);
        if (menu()) {
            // A menu that stayed open, perhaps with a sheet or dialog on it, is taken down without
            // animation so that the next open() starts from a bare navigation controller.
            navigation->dismiss(false);
            screen.settle();
        }
    }
}

TEST_F(ProfileMenuTest, MyOfflineRecordsSendsThePackletHomeToTheNavigator) {
    open();
    tapOption("MY_OFFLINE_RECORDS_TITLE");
    ASSERT_EQ(navigator->pageReferences().size(), 1u);
    EXPECT_EQ(navigator->pageReferences()[0],
              platform::foundation::JSON::parse(R"({"type":"native__packletHome","attributes":{},"state":{}})"));
    // No settle has run since the tap, so menu() still returns the closing menu and can be
    // dereferenced.
    EXPECT_TRUE(menu()->isBeingDismissed());
}

TEST_F(ProfileMenuTest, SendLogsOncePerTapAndTheMenuStays) {
    open();
    tapOption("OFFLINE_APP_SEND_LOGS");
    // The second tap finds the option still in place and counts in full: two taps, two calls.
    tapOption("OFFLINE_APP_SEND_LOGS");
    screen.settle();
    EXPECT_EQ(countOf(log, "sendLogs"), 2);
    EXPECT_TRUE(menu());
}

TEST_F(ProfileMenuTest, ClosingEitherSheetClosesTheMenu) {
    const struct {
        std::string key;
        // The lambdas reach the fixture through a ProfileMenuTest reference. This compiles because
        // its members are public; a derived test may not use protected members through a reference
        // to the base.
        std::function<void(ProfileMenuTest&, const dc::PresentationHandle&)> close;
    } cases[] = {
        // No "GallowinManager" registered: the console sheet opens empty; the user swipes it away.
        {"OFFLINE_APP_DEBUG_CONSOLE",
         [](ProfileMenuTest& t, const dc::PresentationHandle& sheet) {
             EXPECT_TRUE(sheet.content().element().isEmpty());
             t.tree().dismiss(sheet);
         }},
        {"MAIN_SETTINGS_TITLE",
         [](ProfileMenuTest& t, const dc::PresentationHandle& sheet) {
             EXPECT_EQ(t.tree().findComponents<SettingsView>().size(), 1u);
             // A fatal failure here leaves the lambda but not the test, so the expectations after
             // close() still run.
             ASSERT_TRUE(tapToolbarButton(sheet.content().element(), "Done"));
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.key);
        open();
        tapOption(each.key);
        auto sheets = tree().presented();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].info().kind, dc::PresentationInfo::Kind::sheet);
        // The sheet lies over the menu, which must still be presented beneath it.
        EXPECT_TRUE(menu());
        each.close(*this, sheets[0]);
        screen.settle();
        // Closing the sheet takes the menu with it, which also leaves the navigation controller
        // free for the next round of the loop.
        EXPECT_EQ(menu(), nullptr);
    }
}

// The runtime service manager of a signed-in user, unbooted, behind the console option.
TEST_F(ProfileMenuTest, DebugConsoleShowsTheRuntimeConsoleOverTheMenu) {
    testsupport::PlatformServer server;
    server.start();
    testsupport::TemporaryDataRoot root("wendrith-console-");
    auto& accounts = outside::quorvanesdk::QVUserAccountManager::shared();
    auto user = testsupport::signInToServer(server, accounts, "token", "005Q", "00DQ");
    {
        // The inner block limits the assembly's life: it is destroyed before the user is signed
        // out and the server trust cleared, and before the data root and the server go away at the
        // end of the test.
        testsupport::PrimingAssembly assembly(root.path(), user,
                                              [](auto) { return platform::foundation::Data(32, '\x2B'); });
        // Registered before the menu opens, in the registry that the console option receives
        // through getServiceProvider. With no manager there, the same option opens an empty sheet.
        registry->add(gallowin::GallowinManager::serviceIdentifier(), assembly.manager());
        open();
        tapOption("OFFLINE_APP_DEBUG_CONSOLE");
        auto sheets = tree().presented();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(tree().findComponents<corvessa::DebugConsoleView>().size(), 1u) << screen.dump();
        EXPECT_NE(screen.dump().find("title \"Debug Console\""), std::string::npos);
        EXPECT_TRUE(menu());
        tree().dismiss(sheets[0]);
        screen.settle();
        EXPECT_EQ(menu(), nullptr);
        // The registry belongs to the fixture and would otherwise hold on to the manager after the
        // assembly is gone.
        registry->removeAll();
    }
    // The current user and the server trust are process-wide, so they are reset here for the tests
    // that follow.
    accounts.setCurrentUser(nullptr);
    testsupport::clearServerTrust();
}

TEST_F(ProfileMenuTest, LogoutCancelledCallsNothingThenConfirmedLogsOutOnceAndTheMenuStays) {
    open();
    tapOption("MAIN_SETTINGS_LOGOUT");
    auto driver = tree();
    auto dialogs = driver.presented();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].info().kind, dc::PresentationInfo::Kind::confirmationDialog);
    EXPECT_EQ(dialogs[0].info().message, "Are you sure?");
    driver.choose(dialogs[0], "Cancel");
    screen.settle();
    // Neither showing the dialog nor cancelling it may reach the host.
    EXPECT_TRUE(log->calls.empty());

    tapOption("MAIN_SETTINGS_LOGOUT");
    // Taken anew, because the earlier driver and its handles belong to the dialog that was
    // cancelled.
    auto again = tree();
    // The confirming button carries the option's key as its title, just like the row that opened
    // the dialog.
    again.choose(again.presented().at(0), "MAIN_SETTINGS_LOGOUT");
    screen.settle();
    // The entry has no " (closing)" suffix, so the menu had not been asked to close when logout
    // was called. Comparing the whole list also shows that it was called once.
    EXPECT_EQ(log->calls, std::vector<std::string>{"logout"});
    EXPECT_TRUE(menu());
}

}  // namespace
}  // namespace wendrith
