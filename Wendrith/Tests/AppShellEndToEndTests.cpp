// The shell as the host builds it and a user drives it on a window: start-up in the host's order with
// two test plugins, tabs from the layout document, a record opened through the wrapper and navigator
// (the record-viewed query reaching the local platform server), a toast, and every option of the profile
// menu reaching the recording host. Real parts: the layout provider over a test main bundle, the flag
// manager, the branding service, the icon service fetching the avatar from the server, the primer kept
// syncing by a held request, and the runtime service manager (unbooted) behind the console.
#include "Wendrith/Classes/WendrithApplication.h"
#include "Wendrith/Tests/ShellServer.h"
#include "Wendrith/Tests/ShellTestSupport.h"

#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Orvessel/Classes/Orvessel.h"
#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tessaline/Record.h"
#include "TestSupport/ContractDoubles/HeldNetwork.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "TestSupport/Priming/PrimingAssembly.h"
#include "Venhallow/FeatureFlagManager.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/SettingsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wendrith {
namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;

// The nine rows in the order the three tables of kMenuDump show them: one, six, then two. Each key
// serves twice, as the label's text and, behind "profileMenuCell_", as the identifier tapOption()
// looks up, so a changed key has to change in the dump too.
const std::vector<std::string> kOptionKeys{
    "APP_LAUNCHER_TITLE",    "MY_OFFLINE_RECORDS_TITLE",  "MAIN_SETTINGS_HELP",
    "PROFILE_MENU_FEEDBACK", "OFFLINE_APP_DEBUG_CONSOLE", "OFFLINE_APP_SEND_LOGS",
    "MAIN_SETTINGS_TITLE",   "PROFILE_MENU_CHANGEACCOUNT", "MAIN_SETTINGS_LOGOUT"};

// The first tab as a person reads it: the home plugin's screen under large titles with the profile
// button, and the two tabs of the document.
const std::string kTabDump = R"(Window 390x844
  AppTabBarController
    QuessaNavigationController > top: ViewController "native__home"
      NavigationBar @0,47 390x44
        large title
        left: BarButtonItem [userProfilePhoto] image profile-icon
      View
    TabBar [tab_bar] @0,761 390x83 bg #FAFAF9
      item "Home" selected
      item "Records"
)";

// The open menu over that tab: the drawer with the title, the three option tables, the user with the
// avatar the icon service fetched, and the dimmed overlay.
const std::string kMenuDump = kTabDump + R"(    presents: HostingController @0,0 331.5x844 gestures(swipe left dismissDrawer) > ProfileMenu > ProfileMenuOptionsList [profileMenu] > Group
      Rectangle
      VStack(center, 0) bg #F2F2F7
        HStack(center, 8) [offlineApp_title]
          Image "offlineIcon"
          Text "Offline App" #181818 16 bold
        Representable(ProfileMenuOptionsListView)
        Representable(ProfileMenuOptionsListView)
        VStack
          HStack(center, 11) [userInfo]
            RemoteImage > Image bitmap 3x2
            VStack(leading, 0)
              Text "Test User" #181818 14 bold
              Text "user@example.com" #747474 14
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
      OfflineDrawerOverlayView [closeProfileMenu] alpha 0.5 bg #000000 a11y button "CLOSE_PROFILE_MENU_BUTTON_LABEL" gestures(tap selectOverlay, swipe left selectOverlay)
)";

// A plugin that shows the titles it is given and keeps the platform API it was made with.
class ScreensPlugin : public tessaline::Plugin {
public:
    // Only keeps what it is given. The tests navigate through the kept API, so a call takes the
    // same way through the wrapper and navigator as one made by a real plugin.
    ScreensPlugin(std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::vector<std::string> titles)
        : api(std::move(platformAPI)), screens(std::make_shared<testing::TitledScreens>("", std::move(titles))) {}
    std::shared_ptr<tessaline::PluginNavigation> navigation() const override { return screens; }

    // Public so that a test can call navigation()->go() in this plugin's name; events of that call
    // are then found under this API's name in the factory.
    std::shared_ptr<tessaline::PlatformAPI> api;
    std::shared_ptr<testing::TitledScreens> screens;
};

// Stands behind the real BrandingService: it counts how often branding is applied and offers no
// bar button styling, so the shell has to cope with a null style here.
class NoBranding : public pellimore::BrandingProviding {
public:
    void applyBranding(std::any) override { ++applied; }
    std::shared_ptr<const pellimore::BarButtonStyling> barButtonStyling() override { return nullptr; }
    int applied = 0;
};

// Holds everything the shell needs around it, while the application itself is made only in
// startUp(). That lets a test prepare more first, as the logout test does with its signed-in user
// and priming assembly.
class AppShellEndToEnd : public ::testing::Test {
protected:
    AppShellEndToEnd() {
        // The layout document has to be in the bundle before startUp(), because configureUI() asks
        // the layout provider for the tabs. Two routes are also the fewest with which the tab bar
        // is visible.
        bundle.write("tabbar_uem.json",
                     testing::tabDocument({testing::route("1", "Home", "home", testing::namedPage("native__home")),
                                           testing::route("2", "Records", "records", testing::namedPage("native__records"))}));
        bundle.write("home.png", testsupport::kTwoByThreePNG);
        factory->network = shell.network;
        // The key is the API name the shell asks the factory for, "Wendrith-" followed by the
        // service's name. The primer thus gets a network of its own whose request can be held open
        // while the rest of the shell talks to the server.
        factory->networkFor["Wendrith-QuintarelPrimer"] = primerNetwork;
        factory->avatarURL = platform::foundation::URL::fromString(shell.server.url("/images/photo.png"));
    }
    // Runs before any member is destroyed, so the user interface is taken down while the server,
    // the networks and the application still exist. The wait depends on menuOpened because the
    // avatar is asked for by the menu: without one there would be no request to wait for.
    ~AppShellEndToEnd() override {
        // The menu's avatar is fetched on the icon service's queue over the fixture's network: let that
        // request reach the server before the network goes.
        if (menuOpened) shell.waitForRequests("/images/photo.png", 1);
        // Settling after the window has let go of the tab bar controller runs the work this leaves
        // on the main queue now, not during the destruction of the members.
        scope.window()->setRootViewController(nullptr);
        screen.settle();
    }

    // The host's start-up: init, services, plugins, a plugin of its own, the user interface, the window.
    void startUp() {
        application = std::make_unique<WendrithApplication>(factory, testing::applicationAPI(host), host);
        auto icons = orvessel::Orvessel::make(std::make_shared<testsupport::InMemoryCache>(),
                                              std::make_shared<testsupport::RecordingLogger>(),
                                              std::make_shared<testsupport::RecordingInstrumentation>(), shell.network, 60);
        // Services come before plugins and the user interface: the layout provider must be
        // registered by the time configureUI() runs, or the request for the tabs fails and none
        // appear.
        application->addServices({{kestrimo::UEMProvider::serviceIdentifier(), std::make_shared<kestrimo::UEMProvider>()},
                                  {venhallow::FeatureFlagManager::serviceIdentifier(), flags},
                                  {pellimore::BrandingService::serviceIdentifier(),
                                   std::make_shared<pellimore::BrandingService>(branding)},
                                  {orvessel::Orvessel::serviceIdentifier(), icons},
                                  {quintarel::QuintarelPrimer::serviceIdentifier(), primer}});
        // The closure runs inside addPlugins(), so `records` is set as soon as that call returns.
        // It captures the fixture, which outlives the application.
        application->addPlugins({tessaline::PluginType("Records", [this](std::shared_ptr<tessaline::PlatformAPI> api) {
            records = std::make_shared<ScreensPlugin>(std::move(api), std::vector<std::string>{"native__records", "Account.view"});
            return records;
        })});
        // The host's own way in: it asks for an API by name, builds the plugin itself and hands
        // over the finished object. Such an API is not among the root's pluginAPIs().
        home = std::make_shared<ScreensPlugin>(application->platformAPI("Home"), std::vector<std::string>{"native__home"});
        application->addInitializedPlugins({NamedPlugin{"Home", home}});
        // Comes after the plugins, since it connects the navigator with the routers and screens
        // they offer; until then the navigator has no plugin navigator.
        application->configureUI();
        scope.window()->setRootViewController(application->rootViewController());
        scope.window()->makeKeyAndVisible();
        screen.settle();
    }

    // Null when nothing is presented over the tabs, so the tests also use it to ask whether the
    // menu is open. While the menu is closing it is still returned, until the next settle has
    // finished the dismissal.
    std::shared_ptr<dc::HostingController> menu() const {
        return std::dynamic_pointer_cast<dc::HostingController>(
            application->getCompositionRoot()->rootView()->presentedViewController());
    }
    // Needs a tab whose bar shows the profile button and no menu open yet. A failed ASSERT returns
    // from this helper only, not from the test that called it.
    void openMenu() {
        screen.imperative().tap(*screen.imperative().findBarButton("userProfilePhoto"));
        menuOpened = true;
        screen.settle();
        ASSERT_NE(menu(), nullptr);
    }
    // Adds no settle of its own, so a test can look at the state right after the tap, such as a
    // menu that is being dismissed but still there.
    void tapOption(const std::string& key) { screen.tap(screen.find("profileMenuCell_" + key)); }
    // Drains the main queue until `done`, for at most ten seconds.
    template <class F>
    bool waitFor(F done) {
        // The steady clock keeps the limit independent of changes to the system time. The
        // condition is tested before the deadline, so one that already holds returns at once, and
        // one met by the last settle still counts even when the time is up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The pause gives background threads time to finish; the settle then runs what they
            // posted to the main queue, without which the condition might never change.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            screen.settle();
        }
        return true;
    }

    // Declared first so that it is built first and destroyed last: the screen driver is made from
    // it, and the controllers held by later members go before it does.
    ui::testing::ApplicationScope scope;
    dc::ScreenDriver screen{scope};
    testing::ShellServer shell;
    testing::TemporaryMainBundle bundle;
    // Shared with the host, which writes each call it gets into it; the tests read and clear this
    // list to see what one action caused.
    std::shared_ptr<testing::HostCalls> calls = std::make_shared<testing::HostCalls>();
    std::shared_ptr<testing::RecordingHost> host = std::make_shared<testing::RecordingHost>(calls);
    std::shared_ptr<testing::RecordingFactory> factory = std::make_shared<testing::RecordingFactory>();
    // Keeps the primer's request unanswered until a test calls answer(), which is how a sync can
    // be observed while it is still in progress.
    std::shared_ptr<testsupport::HeldNetwork> primerNetwork = std::make_shared<testsupport::HeldNetwork>();
    std::shared_ptr<venhallow::FeatureFlagManager> flags = std::make_shared<venhallow::FeatureFlagManager>();
    std::shared_ptr<NoBranding> branding = std::make_shared<NoBranding>();
    std::shared_ptr<quintarel::QuintarelPrimer> primer = quintarel::QuintarelPrimer::make();
    // Declared after the doubles it uses, so it is destroyed before them; the two plugin pointers
    // below are released earlier still.
    std::unique_ptr<WendrithApplication> application;
    bool menuOpened = false;
    std::shared_ptr<ScreensPlugin> records, home;
};

TEST_F(AppShellEndToEnd, StartsInTheHostsOrderWithTabsFromTheLayoutDocument) {
    startUp();
    const auto names = factory->names();
    // Eight APIs: one for the shell, one for each of the five services and one for each of the two
    // plugins. Only the ends of the list are compared, which leaves the order among the services
    // open.
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.front(), "Wendrith");
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"Wendrith-Records", "Wendrith-Home"}));
    EXPECT_EQ(application->getPluginWithName("Home"), home);
    // One and not two: the Records plugin was made by the shell, while Home came in already built
    // over an API the host had asked for.
    EXPECT_EQ(application->getCompositionRoot()->pluginAPIs().size(), 1u);
    EXPECT_GE(branding->applied, 1);

    const auto tabs = application->getCompositionRoot()->rootView();
    ASSERT_EQ(tabs->viewControllers().size(), 2u);
    EXPECT_FALSE(tabs->tabBar().isHidden());
    EXPECT_EQ(screen.dump({.modifiers = false}), kTabDump);
    screen.imperative().selectTab(1);
    screen.settle();
    // Selecting the second tab shows the page its route names, in a navigation controller of its
    // own.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController())->topViewController()->title(),
              "native__records");
}

TEST_F(AppShellEndToEnd, APluginOpensARecordAndShowsAToast) {
    startUp();
    // The quote in the id is there for the query checked below, and the type tells the wrapper
    // which object to query.
    records->api->navigation()->go(tessaline::Record("001'x", "Account", std::nullopt, {}));
    screen.settle();
    const auto tabs = application->getCompositionRoot()->rootView();
    const auto selected = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    // Two controllers, the tab's first screen and the pushed record. The push lands on the
    // selected tab, Home, although the Records plugin asked for it.
    ASSERT_EQ(selected->viewControllers().size(), 2u);
    EXPECT_EQ(selected->topViewController()->title(), "Account.view");
    // The profile button belongs to the first screen of a tab; a pushed one has no left item.
    EXPECT_FALSE(selected->topViewController()->navigationItem().leftBarButtonItem());

    // The query reaches the server apart from the navigation, so the test waits for it before
    // reading it.
    const auto queries = shell.waitForRequests("/services/data/v56.0/query", 1);
    ASSERT_EQ(queries.size(), 1u);
    // The quote arrives escaped: the id 001'x is sent as '001\'x', so it cannot end the string
    // literal early.
    EXPECT_EQ(queries[0].queryValue("q"), "SELECT id FROM Account WHERE Id = '001\\'x' FOR VIEW");
    // The event is reported to the API of the plugin that navigated, not to the shell's own.
    const auto events = factory->api("Wendrith-Records").instrumentation->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Navigation Interaction");
    EXPECT_EQ(events[0].attributes->at("actionName"), "Account.view");

    // The same go() as for the record, but this page type brings up a toast.
    home->api->navigation()->go(
        *testing::pageDestination(R"({"type":"native__displayToast","attributes":{"title":"Saved","variant":"info"}})"));
    screen.settle();
    EXPECT_NE(screen.dump().find("OfflineToastView"), std::string::npos) << screen.dump();
    screen.advance(ui::Seconds{5});
    EXPECT_EQ(screen.dump().find("OfflineToastView"), std::string::npos);
}

TEST_F(AppShellEndToEnd, TheProfileMenuOpensWithNineRowsAndEachReachesTheHost) {
    startUp();
    openMenu();
    // find() throws when a cell is missing; caught per key, one absent row does not keep the
    // others from being checked.
    for (const auto& key : kOptionKeys) EXPECT_NO_THROW(screen.find("profileMenuCell_" + key)) << key;
    EXPECT_EQ(shell.waitForRequests("/images/photo.png", 1).size(), 1u);  // the avatar
    // The menu first shows the placeholder image. kMenuDump expects the fetched 3x2 bitmap, so the
    // comparison has to wait until the placeholder is gone.
    EXPECT_TRUE(waitFor([&] { return screen.dump().find("defaultavatar") == std::string::npos; })) << screen.dump();
    EXPECT_EQ(screen.dump({.modifiers = false}), kMenuDump);

    // Six of the nine rows; the console, settings and logout rows open something over the menu
    // first and have the next test to themselves. `closes` tells whether the tap alone takes the
    // menu away.
    const struct {
        std::string key;
        std::vector<std::string> calls;
        bool closes;
    } cases[] = {
        {"APP_LAUNCHER_TITLE", {"showAppLauncher"}, true},
        {"MAIN_SETTINGS_HELP", {"showAppHelp"}, true},
        {"PROFILE_MENU_FEEDBACK", {"showAppFeedback"}, true},
        {"PROFILE_MENU_CHANGEACCOUNT", {"showChangeAccount"}, true},
        {"OFFLINE_APP_SEND_LOGS", {"sendLogs"}, false},
        {"MY_OFFLINE_RECORDS_TITLE", {"go:native__packletHome"}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.key);
        // Cleared before the menu is opened, so a host call made by merely opening it would show
        // up as a difference too.
        calls->clear();
        // Sending logs leaves the menu open, so the row after it is tapped in the same menu; after
        // each of the others it has to be opened again.
        if (!menu()) openMenu();
        tapOption(each.key);
        // Checked before the settle below: the host has been called by then, and a closing menu is
        // still presented, so menu() can be dereferenced.
        EXPECT_EQ(calls->calls(), each.calls);
        if (each.closes) {
            EXPECT_TRUE(menu()->isBeingDismissed());
        }
        screen.settle();
        EXPECT_EQ(menu() == nullptr, each.closes);
    }
}

TEST_F(AppShellEndToEnd, ConsoleSettingsAndLogoutFromTheMenu) {
    // Declared outside the inner block so that the directory outlives the priming assembly that
    // works in it.
    testsupport::TemporaryDataRoot root("wendrith-end-to-end-");
    auto& accounts = outside::quorvanesdk::QVUserAccountManager::shared();
    auto user = testsupport::signInToServer(shell.server, accounts, "token", "005Q", "00DQ");
    {
        testsupport::PrimingAssembly assembly(root.path(), user,
                                              [](auto) { return platform::foundation::Data(32, '\x2B'); });
        // addServices() would also configure the manager with an API of the shell's; the
        // registry's addService() used next only stores it.
        startUp();
        // The host registers its runtime service manager, unbooted, as it made and configured it.
        application->getCompositionRoot()->serviceProvider()->addService(gallowin::GallowinManager::serviceIdentifier(),
                                                                         assembly.manager());
        openMenu();
        tapOption("OFFLINE_APP_DEBUG_CONSOLE");
        auto console = screen.declarative(*menu());
        auto sheets = console.presented();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(console.findComponents<corvessa::DebugConsoleView>().size(), 1u);
        EXPECT_NE(screen.dump().find("title \"Debug Console\""), std::string::npos);
        console.dismiss(sheets[0]);
        screen.settle();
        // Closing the console's sheet takes the menu with it, which is why it is opened anew
        // below.
        EXPECT_EQ(menu(), nullptr);

        // While the primer syncs, the settings actions are disabled.
        primer->performSync();
        // Once the request has been made, the sync is certain to be under way and answer(0, ...)
        // has a request to answer.
        ASSERT_TRUE(primerNetwork->waitForRequests(1));
        openMenu();
        tapOption("MAIN_SETTINGS_TITLE");
        // Reads the menu's view tree anew on each call, so waitFor() sees a change that arrived
        // between two polls. The menu must be open, as its pointer is dereferenced.
        auto enabled = [&](std::string_view title) {
            auto tree = screen.declarative(*menu());
            return tree.isEnabled(tree.findText(title));
        };
        ASSERT_TRUE(waitFor([&] { return !enabled("Rebootstrap"); })) << screen.dump();
        EXPECT_FALSE(enabled("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA"));
        // Ends the sync with a failure. The wait that follows asks only that it is no longer in
        // progress, so a failed sync must free the settings actions as well.
        primerNetwork->answer(0, std::nullopt,
                              platform::foundation::makeError(platform::foundation::GenericError("offline")));
        ASSERT_TRUE(waitFor([&] { return !(primer->primerStatus() == quintarel::PrimingStatus::inProgress()); }));
        screen.declarative(*menu()).dismiss(screen.declarative(*menu()).presented().at(0));
        screen.settle();

        // Once it has ended: Copy, Rebootstrap, and clearing on "LABEL_YES", each once.
        calls->clear();
        openMenu();
        tapOption("MAIN_SETTINGS_TITLE");
        ASSERT_TRUE(waitFor([&] { return enabled("Rebootstrap"); }));
        auto settings = screen.declarative(*menu());
        // Copy puts the row's title and value on the pasteboard as one line, here Shell and 1.0,
        // with the line break at its end.
        settings.chooseFromContextMenu(settings.findText("Shell"), "Copy");
        EXPECT_EQ(scope.app().pasteboard().string(), "Shell = 1.0\n");
        settings.tap(settings.findText("Rebootstrap"));
        // Unlike Rebootstrap, this action asks first; the host hears of it after the answer
        // "LABEL_YES".
        settings.tap(settings.findText("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA"));
        screen.settle();
        auto alert = screen.declarative(*menu());
        // The alert lies over the settings sheet, so it is the last of what is presented.
        alert.choose(alert.presented().back(), "LABEL_YES");
        screen.settle();
        const auto made = calls->calls();
        // Counts the two calls instead of comparing the whole list, which leaves their order and
        // other calls open.
        EXPECT_EQ(std::count(made.begin(), made.end(), "reload"), 1);
        EXPECT_EQ(std::count(made.begin(), made.end(), "clearCache"), 1);
        // Either state is accepted here, but openMenu() below needs the tabs uncovered.
        if (menu()) {
            application->getCompositionRoot()->rootView()->dismiss(false);
            screen.settle();
        }

        // Logout asks first: cancelled, nothing; confirmed, the host logs out once.
        calls->clear();
        openMenu();
        tapOption("MAIN_SETTINGS_LOGOUT");
        auto dialog = screen.declarative(*menu());
        dialog.choose(dialog.presented().at(0), "Cancel");
        screen.settle();
        EXPECT_TRUE(calls->calls().empty());
        // Tapped without opening the menu again: cancelling closes the dialog and leaves the menu
        // where it was.
        tapOption("MAIN_SETTINGS_LOGOUT");
        auto confirm = screen.declarative(*menu());
        // The confirming button carries the same key as the menu row.
        confirm.choose(confirm.presented().at(0), "MAIN_SETTINGS_LOGOUT");
        screen.settle();
        EXPECT_EQ(calls->calls(), std::vector<std::string>{"logout"});

        // The application has to go inside this block: its registry holds the assembly's manager,
        // and the assembly is destroyed at the closing brace.
        scope.window()->setRootViewController(nullptr);
        screen.settle();
        application.reset();
    }
    // The account manager is shared by the whole process, so the user must not stay signed in for
    // later tests.
    accounts.setCurrentUser(nullptr);
}

}  // namespace
}  // namespace wendrith
