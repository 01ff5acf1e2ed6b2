/*
 * Tests the navigator that sits over a tab bar controller and decides where a requested
 * destination goes. The expected order is toast first, then the router, then "back", then the
 * plugin navigation, and last the host. The fixture replaces router, plugins and host with doubles
 * that count or log what they are asked, and the tests compare those records with the selected
 * tab's stack and presented screen. Toasts pass through the main queue and a timed removal, so
 * their tests drain the queue and advance the clock by hand.
 */
#include "Wendrith/Classes/WendrithNavigator.h"
#include "Wendrith/Tests/ShellTestSupport.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/Window.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendrith {
namespace {

namespace ui = platform::ui;
using Presentation = tessaline::DestinationController::Presentation;

// Pastes the attributes into the page reference as raw text, so the argument must itself be a
// valid JSON object.
tessaline::AnyDestination toast(const std::string& attributes) {
    return testing::pageDestination(R"({"type":"native__displayToast","attributes":)" + attributes + "}");
}

// Shows a new screen for every destination, with the presentation it was told; none when told so.
class ScriptedPluginNavigation : public OfflinePluginNavigation {
public:
    bool givesScreen = true;
    std::optional<Presentation> presentation;
    // Holds a reference to each screen handed out, so a screen stays alive after the navigator has
    // dismissed it.
    std::vector<std::shared_ptr<ui::ViewController>> made;
    int asked = 0;

    bool canHandle(const tessaline::Destination&) override { return givesScreen; }
    std::optional<tessaline::DestinationController> destinationController(const tessaline::Destination&) override {
        // Counted before the refusal below, so a request that yields no screen still counts. The
        // host fallback case relies on this and expects 1.
        ++asked;
        if (!givesScreen) return std::nullopt;
        made.push_back(ui::make<ui::ViewController>());
        return tessaline::DestinationController(made.back(), presentation);
    }
};

// Rewrites every destination into the one given, when given; counts the requests.
class FixedRouter : public tessaline::PluginRouter {
public:
    // Left empty, it means no change: route() is still called and counted, and the original
    // destination carries on. That is why the cases without a rewrite expect one router request.
    tessaline::AnyDestination rewrite;
    int asked = 0;
    bool canRoute(const tessaline::Destination&) override { return rewrite.has_value(); }
    tessaline::AnyDestination route(const tessaline::Destination&) override {
        ++asked;
        return rewrite;
    }
};

// A window whose root is a tab bar controller with two navigation tabs, and the navigator over it.
class NavigatorTest : public ::testing::Test {
protected:
    NavigatorTest() { resetShell(); }

    // A new tab bar controller as the window's root, and a new navigator, plugin navigation and router.
    void resetShell() {
        // Host and call log are not replaced here, so entries from before a reset stay in the log
        // until a test clears it. The fixture keeps its own pointers to the doubles so that tests
        // can script them after the navigator has them.
        tabs = ui::make<ui::TabBarController>();
        navigator = std::make_shared<WendrithNavigator>(tabs, host);
        pluginNavigation = std::make_shared<ScriptedPluginNavigation>();
        routerInner = std::make_shared<FixedRouter>();
        router = std::make_shared<WendrithPluginRouter>(std::vector<std::shared_ptr<tessaline::PluginRouter>>{routerInner});
        tabs->setViewControllers({ui::make<ui::NavigationController>(ui::make<ui::ViewController>()),
                                  ui::make<ui::NavigationController>(ui::make<ui::ViewController>())},
                                 false);
        scope.window()->setRootViewController(tabs);
        scope.window()->makeKeyAndVisible();
        // Lets the window and tabs finish appearing, so that transitions seen later come from the
        // navigator's requests.
        driver.settle();
        navigator->pluginNavigator = pluginNavigation;
        navigator->pluginRouter = router;
    }

    // Null when the selected tab is not a navigation controller. The test that installs a plain
    // controller therefore goes through tabs directly.
    std::shared_ptr<ui::NavigationController> selected() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    }

    // Declaration order matters: the driver needs scope, and host is constructed from calls. The
    // constructor body runs after these initializers, so resetShell() can use them all.
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    testing::TemporaryMainBundle bundle;
    std::shared_ptr<testing::HostCalls> calls = std::make_shared<testing::HostCalls>();
    std::shared_ptr<testing::RecordingHost> host = std::make_shared<testing::RecordingHost>(calls);
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<WendrithNavigator> navigator;
    std::shared_ptr<ScriptedPluginNavigation> pluginNavigation;
    std::shared_ptr<FixedRouter> routerInner;
    std::shared_ptr<WendrithPluginRouter> router;
};

// Each case sends one request to a fresh shell and checks the result before the transition
// settles. A toast bypasses router, plugins and host, yet still dismisses the navigator's modal.
// "back" passes the router once and never reaches the plugins, also when the router produced it by
// rewriting a record.
TEST_F(NavigatorTest, RequestsFollowTheNavigatorsOrder) {
    const auto record = tessaline::AnyDestination(tessaline::Record("001", "Account", std::nullopt, {}));
    const auto back = testing::pageDestination(R"({"type":"back"})");
    // Folds two settings into one: none makes the plugin refuse, while noPreference gives a screen
    // without a presentation, which is expected to be pushed like push.
    enum class Screen { none, push, modal, noPreference };
    const struct {
        const char* name;
        bool modalUp;
        tessaline::AnyDestination destination;
        tessaline::AnyDestination rewrite;
        Screen screen;
        bool replace;
        // expectations
        bool modalDismissed;
        int routerAsked, navigatorAsked;
        std::vector<std::string> hostCalls;
        // Includes the tab's root screen, so a push expects 2. Replace expects 2 as well: with
        // only the root on the stack, the root stays and the new screen goes on top.
        size_t stackSize;
        // Empty when no push is expected, which skips the transition check.
        std::optional<bool> pushAnimated;
        // True for a newly presented screen, not for the one set up by modalUp. When a modal
        // replaces another, it is false because the new one is not yet up at the moment of the
        // check.
        bool presentedModal;
    } cases[] = {
        {"push, animated", false, record, {}, Screen::push, false, false, 1, 1, {}, 2, true, false},
        {"no preference pushes", false, record, {}, Screen::noPreference, false, false, 1, 1, {}, 2, true, false},
        {"replace pops and pushes unanimated", false, record, {}, Screen::push, true, false, 1, 1, {}, 2, false, false},
        {"modal, full screen", false, record, {}, Screen::modal, false, false, 1, 1, {}, 1, std::nullopt, true},
        {"modal while the navigator's modal is up", true, record, {}, Screen::modal, false, true, 1, 1, {}, 1,
         std::nullopt, false},
        {"no plugin shows it: the host", false, record, {}, Screen::none, false, false, 1, 1,
         {"go:standard__recordPage"}, 1, std::nullopt, false},
        {"toast skips router, plugins and host", true, toast(R"({"title":"Hi","variant":"info"})"), {}, Screen::push,
         false, true, 0, 0, {}, 1, std::nullopt, false},
        {"back with nothing presented", false, back, {}, Screen::push, false, false, 1, 0, {}, 1, std::nullopt, false},
        {"back dismisses the navigator's modal only", true, back, {}, Screen::push, false, true, 1, 0, {}, 1,
         std::nullopt, false},
        {"rewritten into back", false, record, back, Screen::push, false, false, 1, 0, {}, 1, std::nullopt, false},
        {"rewritten into another page", false, record, testing::pageDestination(R"({"type":"native__packletHome"})"), Screen::none,
         false, false, 1, 1, {"go:native__packletHome"}, 1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetShell();
        std::shared_ptr<ui::ViewController> modal;
        // The first modal is opened through go(), so the navigator knows it as its own and may
        // dismiss it. It is settled first, so that the later dismissal is the only transition
        // running.
        if (c.modalUp) {
            pluginNavigation->presentation = Presentation::modal;
            navigator->go(*record);
            driver.settle();
            modal = selected()->presentedViewController();
            ASSERT_NE(modal, nullptr);
        }
        // The setup request above has already raised the counters, and the call log outlives
        // resetShell(). Both start from zero here so that the expectations cover the request under
        // test alone.
        calls->clear();
        routerInner->asked = 0;
        pluginNavigation->asked = 0;
        routerInner->rewrite = c.rewrite;
        pluginNavigation->givesScreen = c.screen != Screen::none;
        pluginNavigation->presentation = c.screen == Screen::modal  ? std::optional(Presentation::modal)
                                         : c.screen == Screen::push ? std::optional(Presentation::push)
                                                                    : std::nullopt;
        navigator->go(*c.destination, c.replace);
        // Read before settle(), because isBeingDismissed() holds only while the dismissal runs.
        // Without a modal the expression is false.
        EXPECT_EQ(modal && modal->isBeingDismissed(), c.modalDismissed);
        EXPECT_EQ(routerInner->asked, c.routerAsked);
        EXPECT_EQ(pluginNavigation->asked, c.navigatorAsked);
        EXPECT_EQ(calls->calls(), c.hostCalls);
        EXPECT_EQ(selected()->viewControllers().size(), c.stackSize);
        if (c.pushAnimated) {
            // The coordinator exists only during a transition, so it must be fetched before
            // settle(). The unanimated replace expects one too, with isAnimated() false.
            const auto coordinator = selected()->transitionCoordinator();
            ASSERT_NE(coordinator, nullptr);
            EXPECT_EQ(coordinator->isAnimated(), *c.pushAnimated);
        }
        const auto presented = selected()->presentedViewController();
        // A modal on its way out can still be reported as presented, so it is told apart from a
        // new screen by comparing pointers.
        const bool presentedNew = presented && presented != modal;
        EXPECT_EQ(presentedNew, c.presentedModal);
        if (presentedNew) {
            EXPECT_EQ(presented->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
        }
        driver.settle();
    }
}

// The navigator's modal closes without go() being involved, and another controller then takes its
// place. A "back" request must notice that the presented screen is not the navigator's own, leave
// it up and still end with modalDisplayed cleared.
TEST_F(NavigatorTest, ARequestNeverClosesAScreenTheNavigatorDidNotPresent) {
    pluginNavigation->presentation = Presentation::modal;
    navigator->go(tessaline::Record("001", "Account", std::nullopt, {}));
    driver.settle();
    ASSERT_TRUE(navigator->modalDisplayed);
    selected()->presentedViewController()->dismiss(false);  // the modal closes itself
    driver.settle();
    auto drawer = ui::make<ui::ViewController>();
    selected()->present(drawer, false);  // someone else presents (the profile drawer)
    driver.settle();

    navigator->go(*testing::pageDestination(R"({"type":"back"})"));
    driver.settle();
    EXPECT_EQ(selected()->presentedViewController(), drawer);
    EXPECT_FALSE(navigator->modalDisplayed);
}

// With no navigation controller to present on, displayModal() reports false, and both a modal and
// a toast request end quietly with nothing on screen.
TEST_F(NavigatorTest, NothingIsShownWhenTheSelectedTabIsNoNavigationController) {
    tabs->setViewControllers({ui::make<ui::ViewController>()}, false);
    driver.settle();
    pluginNavigation->presentation = Presentation::modal;
    EXPECT_FALSE(navigator->displayModal(*pluginNavigation->destinationController(tessaline::Record("1", {}, {}, {}))));
    navigator->go(tessaline::Record("001", "Account", std::nullopt, {}));
    navigator->go(*toast(R"({"title":"Hi","variant":"info"})"));
    driver.settle();
    EXPECT_EQ(tabs->selectedViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(navigator->toastView(), nullptr);
    // The host needs no navigation controller, so it is still reached once the plugin refuses. The
    // log holds exactly one entry, which also shows that the earlier record was not passed to the
    // host when its screen could not be shown.
    pluginNavigation->givesScreen = false;
    navigator->go(tessaline::Record("001", "Account", std::nullopt, {}));
    EXPECT_EQ(calls->calls(), std::vector<std::string>{"go:standard__recordPage"});
    EXPECT_EQ(navigator->open(tessaline::App{platform::foundation::URL::fromString("app://x").value(), std::nullopt}),
              tessaline::App::OpenResult::notOpen);
}

// A removal is tied to elapsed time, not to a particular toast. The first toast appears at 0 s and
// the second at 2 s. The removal due at 5 s takes the second away after 3 s on screen, and the
// second's own removal at 7 s has nothing left to do.
TEST_F(NavigatorTest, ToastsShowAfterTheMainQueueRunsAndTheFirstRemovalTakesWhateverIsShown) {
    navigator->go(*toast(R"({"title":"First","variant":"error"})"));
    EXPECT_EQ(navigator->toastView(), nullptr);  // queued, not yet shown
    platform::dispatch::MainQueue::drain();
    const auto first = navigator->toastView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toastType(), ToastType::error);
    EXPECT_EQ(first->superview(), selected()->topViewController()->view());

    driver.advance(std::chrono::seconds(2));
    // Variants match by exact case, so "Warning" is not recognised and falls back to success.
    navigator->go(*toast(R"({"title":"Second","variant":"Warning"})"));
    platform::dispatch::MainQueue::drain();
    const auto second = navigator->toastView();
    // Showing a toast takes the previous one off the screen, so two never overlap here.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->toastType(), ToastType::success);
    ASSERT_NE(second->superview(), nullptr);

    driver.advance(std::chrono::seconds(3));  // the first request's removal
    EXPECT_EQ(second->superview(), nullptr);
    driver.advance(std::chrono::seconds(2));  // the second request's removal finds nothing
    // The navigator keeps its pointer to the last toast even after that toast has left the view
    // tree, so toastView() does not tell whether a toast is visible.
    EXPECT_EQ(navigator->toastView(), second);
}

TEST_F(NavigatorTest, TheQueuedToastKeepsTheNavigatorAliveAndTheRemovalDoesNot) {
    const std::weak_ptr<WendrithNavigator> weak = navigator;
    navigator->go(*testing::pageDestination(R"({"type":"native__displayToast","attributes":{"title":"Hi"}})"));
    // Drops the fixture's reference. What keeps the navigator alive now is the queued toast work,
    // and it lets go once the queue has run.
    navigator.reset();
    EXPECT_FALSE(weak.expired());
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(weak.expired());
    // With the navigator gone, the toast has to be found in the view tree. It was added last, so
    // it is the last subview; the emptiness check guards back().
    const auto& shown = selected()->topViewController()->view()->subviews();
    ASSERT_FALSE(shown.empty());
    const auto toast = std::dynamic_pointer_cast<OfflineToastView>(shown.back());
    ASSERT_NE(toast, nullptr);
    driver.advance(std::chrono::seconds(5));  // nobody is left to remove it
    EXPECT_EQ(toast->superview(), selected()->topViewController()->view());
}

// Tapping opens http and https links only. Other schemes and the empty string are kept in
// toastURL() but open nothing. Values that are not strings count as absent: variant 7 gives
// success and toastURL 3 gives no link.
TEST_F(NavigatorTest, ToastVariantsAndLinks) {
    const struct {
        const char* attributes;
        ToastType type;
        std::optional<std::string> url;
        std::vector<std::string> opened;
    } cases[] = {
        {R"({"title":"a","variant":"warning","toastURL":"https://example.com/x"})", ToastType::warning,
         "https://example.com/x", {"https://example.com/x"}},
        {R"({"title":"a","variant":"info","toastURL":"http://example.com/y"})", ToastType::info, "http://example.com/y",
         {"http://example.com/y"}},
        {R"({"title":"a","variant":"error","toastURL":""})", ToastType::error, "", {}},
        {R"({"title":"a","variant":"success","toastURL":"javascript:alert"})", ToastType::success,
         "javascript:alert", {}},
        {R"({"title":"a","variant":"info","toastURL":"file:///etc/passwd"})", ToastType::info, "file:///etc/passwd", {}},
        {R"({"title":"a"})", ToastType::success, std::nullopt, {}},
        {R"({"title":"a","variant":7,"toastURL":3})", ToastType::success, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The application's list of opened links grows across the cases, so each case remembers
        // the old length and compares only what was added after it.
        const auto before = ui::Application::shared().openedURLs().size();
        navigator->go(*toast(c.attributes));
        platform::dispatch::MainQueue::drain();
        const auto shown = navigator->toastView();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->toastType(), c.type);
        EXPECT_EQ(shown->toastURL(), c.url);
        driver.tap(*shown->contentView());
        const auto& opened = ui::Application::shared().openedURLs();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + before, opened.end()), c.opened);
        // Tapping the content leaves the toast up, whether or not a link opened. The close button
        // removes it, which also clears the screen for the next case.
        EXPECT_NE(shown->superview(), nullptr);
        driver.tap(*shown->closeButton());
        EXPECT_EQ(shown->superview(), nullptr);
    }
}

}  // namespace
}  // namespace wendrith
