/*
 * Drives navigation by taps, back() and dismiss functions, and checks the top screen's title and
 * toolbar, the order of appearances and which state survives. The first tests use a Driver on a
 * plain Host. The HostedNavigationTest ones put the tree in a HostingController inside a
 * ui::NavigationController and read what it mirrors into navigationItem(). Builders copy state
 * references and dismiss functions into locals of the test, which then acts on the tree from
 * outside and calls settle() before it reads the result.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace platform::declarative::testing {
namespace {

using NavigationTest = DeclarativeTest;

// A screen that logs its appearances and counts taps in its own state.
Element screen(const Log& log, const std::string& name, Element below) {
    // The builder runs again on later renders, after screen() has returned, so log, name and below
    // are captured by value.
    return child([log, name, below](BuildContext& ctx) {
               auto taps = ctx.state<int>("taps", 0);
               // The button's text carries the count while its identifier stays fixed: "Logs 0"
               // becomes "Logs 1" after a tap, and "Logs.counter" finds it both times.
               return vstack({},
                             button(name + " " + std::to_string(taps.get()), [taps] { taps.set(taps.get() + 1); })
                                 .accessibilityIdentifier(name + ".counter"),
                             below)
                   .navigationTitle(name, TitleDisplayMode::inlineMode)
                   .onAppear(logs(log, "appear " + name))
                   .onDisappear(logs(log, "disappear " + name));
           })
        .id(name);
}

TEST_F(NavigationTest, LinksPushDestinationsMadeOnceAndBackPopsThemWithTheirState) {
    Log log = makeLog();
    // Count how often each destination function is called, which shows when a link makes its
    // screen.
    int logsMade = 0, detailsMade = 0;
    std::optional<StateRef<int>> generation;
    auto detail = [&] {
        ++detailsMade;
        return screen(log, "Detail", empty());
    };
    auto logsScreen = [&] {
        ++logsMade;
        return screen(log, "Logs", navigationLink(text("Open detail"), detail).accessibilityIdentifier("detail"));
    };
    // Writing generation runs this builder again and so rebuilds the root screen with its link,
    // while pushed screens may be open above it.
    Host host(parent([&](BuildContext& ctx) {
        generation = ctx.state<int>("generation", 0);
        return navigationStack(
            screen(log, "Console", navigationLink(text("Logs"), logsScreen).accessibilityIdentifier("logs")));
    }));
    Driver driver(host, clock);
    // Lets the root appear before the first step; its "appear Console" entry is cleared by the
    // loop and belongs to no step.
    driver.settle();

    // One action and everything expected after it. The log holds the entries of this step alone,
    // while logsMade and detailsMade are totals since the start of the test.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> log;
        const char* title;
        int logsMade, detailsMade;
        const char* logsCounter;  // null: no Logs screen
    };
    // The steps depend on each other and must run in this order: each starts from the stack the
    // previous one left. Going back to the root drops the Logs screen and its count of 1, so the
    // last step finds "Logs 0" and logsMade at 2.
    const Step steps[] = {
        {"a tap pushes the destination made now",
         [&] { driver.tap(driver.find("logs")); },
         {"disappear Console", "appear Logs"},
         "Logs",
         1,
         0,
         "Logs 0"},
        {"taps change the pushed screen's state",
         [&] { driver.tap(driver.find("Logs.counter")); },
         {},
         "Logs",
         1,
         0,
         "Logs 1"},
        {"a rebuild of the screen below keeps it as made", [&] { generation->set(1); }, {}, "Logs", 1, 0, "Logs 1"},
        {"a second push",
         [&] { driver.tap(driver.find("detail")); },
         {"disappear Logs", "appear Detail"},
         "Detail",
         1,
         1,
         "Logs 1"},
        {"back pops the top and reveals the one below",
         [&] { driver.back(); },
         {"disappear Detail", "appear Logs"},
         "Logs",
         1,
         1,
         "Logs 1"},
        {"back to the root", [&] { driver.back(); }, {"disappear Logs", "appear Console"}, "Console", 1, 1, nullptr},
        {"following the link again makes a new destination with new state",
         [&] { driver.tap(driver.find("logs")); },
         {"disappear Console", "appear Logs"},
         "Logs",
         2,
         1,
         "Logs 0"},
    };
    for (const Step& step : steps) {
        // Cleared before the action, so entries of earlier steps cannot satisfy or spoil this one.
        log->clear();
        step.act();
        driver.settle();
        EXPECT_EQ(*log, step.log) << step.what;
        EXPECT_EQ(driver.navigationTitle(), step.title) << step.what;
        EXPECT_EQ(logsMade, step.logsMade) << step.what;
        EXPECT_EQ(detailsMade, step.detailsMade) << step.what;
        // Covered screens are searched as well: with Detail on top, the Logs counter is still
        // found and reads "Logs 1".
        const auto counter = driver.findIfAny("Logs.counter");
        // A missing counter and a null expectation both turn into "none", so absence is compared
        // like a value.
        EXPECT_EQ(counter ? driver.text(*counter) : "none", step.logsCounter ? step.logsCounter : "none") << step.what;
    }
    // The last step left Logs on top, so this is the mode that screen() gave along with its title.
    EXPECT_EQ(driver.navigationTitleDisplayMode(), TitleDisplayMode::inlineMode);
}

// The draft detail closes itself after a deletion: its environment's dismiss pops it, later than the call.
TEST_F(NavigationTest, APushedScreensDismissPopsItAndAStaleOneDoesNothing) {
    std::vector<std::function<void()>> dismissals;  // each screen's dismiss, by depth
    // Makes a screen whose depth is the length of its name: "a" fills slot 0, "bb" slot 1 and
    // "ccc" slot 2. With next it is a link to the following screen, without it plain text that
    // ends the chain.
    auto closer = [&](const std::string& name, std::function<Element()> next) {
        return child([&dismissals, name, next](BuildContext& ctx) {
            // Grows the list when a deeper screen is first built; the max keeps a rebuild of a
            // shallower one from cutting off the deeper slots.
            dismissals.resize(std::max(dismissals.size(), size_t(name.size())));
            // Must be read inside the child's builder, because the environment there is that of
            // this screen and its dismiss acts on this depth.
            dismissals[name.size() - 1] = ctx.environment().dismiss;
            return next ? navigationLink(text(name), next).accessibilityIdentifier(name) : text(name);
        });
    };
    Host host(navigationStack(closer("a", [&] { return closer("bb", [&] { return closer("ccc", {}); }); })));
    Driver driver(host, clock);
    driver.settle();
    driver.tap(driver.find("a"));
    driver.tap(driver.find("bb"));
    // "bb" is covered by "ccc" at this point but has to be still in the tree, or its dismiss would
    // have nothing to pop.
    ASSERT_TRUE(driver.findIfAny("bb").has_value());
    // A copy, so the test can call the very same function again after its screen has gone.
    const std::function<void()> middle = dismissals.at(1);

    middle();  // pops "bb" and "ccc" above it
    // The call only requests the pop. The text of the whole tree contains "ccc" until settle()
    // renders.
    EXPECT_NE(driver.text(driver.root()).find("ccc"), std::string::npos) << "still there before the render";
    driver.settle();
    EXPECT_FALSE(driver.findIfAny("bb").has_value());

    middle();            // the screen has gone
    dismissals.at(0)();  // the root's: nothing
    driver.settle();
    // Neither the stale dismiss nor the root's own removed the root, and back() throws because
    // nothing is left above it.
    EXPECT_TRUE(driver.findIfAny("a").has_value());
    EXPECT_THROW(driver.back(), std::logic_error);
}

TEST_F(NavigationTest, BackWithNothingPushedAndALinkOutsideAStackThrow) {
    Host stacked(navigationStack(text("root")));
    // The destination returns "never" since it is not expected to show: without an enclosing stack
    // the tap throws.
    Host bare(navigationLink(text("nowhere"), [] { return text("never"); }).accessibilityIdentifier("link"));
    Driver stackedDriver(stacked, clock), bareDriver(bare, clock);
    stackedDriver.settle();
    bareDriver.settle();

    EXPECT_THROW(stackedDriver.back(), std::logic_error);
    EXPECT_THROW(bareDriver.tap(bareDriver.find("link")), std::logic_error);
    // The root declares no navigationTitle, which is reported as nullopt and not as an empty
    // string.
    EXPECT_EQ(stackedDriver.navigationTitle(), std::nullopt);
}

TEST_F(NavigationTest, TheToolbarAndItsMenuAreTheTopScreens) {
    Log log = makeLog();
    // Both screens get the same menu, and the screen name in the log entries tells whose button
    // ran. "Copy" has no identifier and is tapped by its text, "delete" by its identifier.
    auto actions = [log](const std::string& screenName) {
        return ToolbarItem{
            ToolbarItem::Placement::primaryAction,
            menu(text("Actions"), {button("Copy", logs(log, "copy " + screenName)),
                                   button("Delete", logs(log, "delete " + screenName), ButtonRole::destructive)
                                       .accessibilityIdentifier("delete")})};
    };
    // The destination is called later, on the tap, so it takes a copy of actions. The root has a
    // menu and a leading "Close" button; the pushed screen has just the menu.
    Host host(navigationStack(
        navigationLink(text("Draft"), [actions] { return text("draft").toolbar({actions("draft")}); })
            .accessibilityIdentifier("open")
            .toolbar(
                {actions("root"), ToolbarItem{ToolbarItem::Placement::navigationBarLeading, button("Close", {})}})));
    Driver driver(host, clock);
    driver.settle();

    // The menu counts as one item, although it holds two buttons.
    EXPECT_EQ(driver.toolbarItems().size(), 2u);
    driver.tapToolbarItem("Copy");
    driver.tap(driver.find("open"));
    // The pushed screen's toolbar replaces the root's instead of adding to it: 2 items before the
    // push, 1 after.
    ASSERT_EQ(driver.toolbarItems().size(), 1u);
    EXPECT_EQ(driver.toolbarItems().front().placement, ToolbarItem::Placement::primaryAction);
    driver.tapToolbarItem("delete");
    EXPECT_THROW(driver.tapToolbarItem("Close"), std::logic_error);  // the covered screen's item

    // Each tap reached the menu of the screen that was on top at that moment.
    EXPECT_EQ(*log, (std::vector<std::string>{"copy root", "delete draft"}));
}

// A page hosted in an imperative navigation controller: its title and toolbar show in the bar.
TEST(HostedNavigationTest, AHostingControllerMirrorsTheTitleAndToolbarOfItsTree) {
    // Declared first and so destroyed last, after the driver and the page that work within it.
    ui::testing::ApplicationScope scope;
    ScreenDriver driver(scope);
    int creates = 0;
    std::optional<StateRef<bool>> creatable;
    auto page = ui::make<HostingController>(parent([&](BuildContext& ctx) {
        creatable = ctx.state<bool>("creatable", true);
        std::vector<ToolbarItem> items;
        // The toolbar depends on the state, so writing false makes the next render declare an
        // empty one.
        if (creatable->get()) {
            items.push_back({ToolbarItem::Placement::navigationBarTrailing,
                             button("Create", [&creates] { ++creates; }).accessibilityIdentifier("create")});
        }
        // The nested stack declares a title of its own, to show that it does not replace
        // "Accounts" on the page.
        return vstack({}, text("rows"), navigationStack(text("inner").navigationTitle("Inner")))
            .navigationTitle("Accounts", TitleDisplayMode::inlineMode)
            .toolbar(items);
    }));
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    driver.settle();

    EXPECT_EQ(page->navigationItem().title, "Accounts");  // the inner stack's title is its own
    ASSERT_EQ(page->navigationItem().rightBarButtonItems.size(), 1u);
    // A trailing placement fills the right side of the bar only.
    EXPECT_TRUE(page->navigationItem().leftBarButtonItems.empty());
    const auto create = page->navigationItem().rightBarButtonItems.front();
    EXPECT_EQ(create->accessibilityIdentifier, "create");
    EXPECT_EQ(create->title, "Create");
    // Triggering the bar's item runs the action of the declarative button, so creates goes from 0
    // to 1.
    create->trigger();
    EXPECT_EQ(creates, 1);

    creatable->set(false);
    driver.settle();
    // Once the tree no longer declares the button, its mirrored item has to go, while the title,
    // still declared, stays.
    EXPECT_TRUE(page->navigationItem().rightBarButtonItems.empty());
    EXPECT_EQ(page->navigationItem().title, "Accounts");
}

// A disabled toolbar button does nothing when tapped, in the tree and in the bar that mirrors it.
TEST(HostedNavigationTest, ADisabledToolbarButtonIsMirroredDisabledAndTapsDoNothing) {
    ui::testing::ApplicationScope scope;
    ScreenDriver driver(scope);
    int syncs = 0;
    std::optional<StateRef<bool>> busy;
    auto page = ui::make<HostingController>(parent([&](BuildContext& ctx) {
        busy = ctx.state<bool>("busy", true);
        return text("rows").toolbar({{ToolbarItem::Placement::navigationBarTrailing,
                                      button("Sync", [&syncs] { ++syncs; })
                                          .disabled(busy->get())
                                          .accessibilityLabel("Refresh")
                                          .accessibilityIdentifier("sync")}});
    }));
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    driver.settle();
    // A second driver on the page's own host: it taps the button in the tree, while the test
    // triggers the bar's item directly. It uses the scope's clock, so both drivers share one time.
    Driver tree(page->host(), scope.clock());

    const auto mirrored = page->navigationItem().rightBarButtonItems.at(0);
    EXPECT_FALSE(mirrored->isEnabled);
    EXPECT_EQ(mirrored->accessibilityLabel, "Refresh");
    // Both routes are tried while the button is disabled, and syncs must stay 0 for either.
    mirrored->trigger();
    tree.tapToolbarItem("sync");
    EXPECT_EQ(syncs, 0);

    busy->set(false);
    driver.settle();
    // The item is fetched from the bar again rather than through mirrored, so the check does not
    // depend on a render keeping the same object.
    EXPECT_TRUE(page->navigationItem().rightBarButtonItems.at(0)->isEnabled);
    page->navigationItem().rightBarButtonItems.at(0)->trigger();
    tree.tapToolbarItem("sync");
    // One run from the bar's item and one from the tree's button.
    EXPECT_EQ(syncs, 2);
}

// Bar button items put on the page's navigation item by others (a navigation controller's menu button)
// outlive the renders that mirror the tree's toolbar, on either side, also when the toolbar goes away.
TEST(HostedNavigationTest, MirroringTheToolbarKeepsTheBarButtonItemsOthersPut) {
    using Placement = ToolbarItem::Placement;
    // toolbarSide is where the tree's button goes, othersOnLeft where the foreign item goes. In
    // the first case they are on opposite sides; in the other two they share one, where mirroring
    // must tell them apart.
    struct Case {
        const char* name;
        Placement toolbarSide;
        bool othersOnLeft;
    };
    for (const Case& c : {Case{"trailing toolbar, menu on the left", Placement::navigationBarTrailing, true},
                          Case{"leading toolbar, menu on the left", Placement::navigationBarLeading, true},
                          Case{"trailing toolbar, menu on the right", Placement::navigationBarTrailing, false}}) {
        SCOPED_TRACE(c.name);
        ui::testing::ApplicationScope scope;
        ScreenDriver driver(scope);
        std::optional<StateRef<int>> syncs;
        auto page = ui::make<HostingController>(parent([&](BuildContext& ctx) {
            syncs = ctx.state<int>("syncs", 0);
            std::vector<ToolbarItem> items;
            // 0 and 1 both declare the button, with a different text, so going from 0 to 1 mirrors
            // a changed toolbar; 2 declares none.
            if (syncs->get() < 2) {
                items.push_back({c.toolbarSide, button("Sync " + std::to_string(syncs->get()), [] {})
                                                    .accessibilityIdentifier("sync")});
            }
            return text("rows").toolbar(items);
        }));
        scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
        driver.settle();
        // Made after the first settle, so the bar already holds the mirrored item when the foreign
        // one joins it.
        auto menu = std::make_shared<ui::BarButtonItem>(std::string("Menu"), ui::BarButtonStyle::plain, [] {});
        auto& others = c.othersOnLeft ? page->navigationItem().leftBarButtonItems
                                      : page->navigationItem().rightBarButtonItems;
        // Inserted in front, so on a shared side the menu comes before the mirrored item, and that
        // order has to survive the next render.
        others.insert(others.begin(), menu);
        // Lists the left side, then the right. The menu is recognised by its pointer because it
        // was given no identifier.
        const auto identifiers = [&] {
            std::vector<std::string> ids;
            for (const auto* side : {&page->navigationItem().leftBarButtonItems,
                                     &page->navigationItem().rightBarButtonItems}) {
                for (const auto& item : *side) ids.push_back(item == menu ? "menu" : item->accessibilityIdentifier);
            }
            return ids;
        };
        syncs->set(1);  // a render that mirrors the toolbar again
        driver.settle();
        // The same list fits all three cases: the menu is either alone on the left or first on the
        // side it shares.
        EXPECT_EQ(identifiers(), (std::vector<std::string>{"menu", "sync"}));
        syncs->set(2);  // the toolbar goes away
        driver.settle();
        EXPECT_EQ(identifiers(), std::vector<std::string>{"menu"});
    }
}

}  // namespace
}  // namespace platform::declarative::testing
