/*
 * Checks the order of events when tabs are switched and when an alert is closed, plus how
 * navigation bars get their tint and large title. Each fixture puts a root controller in the
 * scope's window, settles, and then acts through the driver as a user would. Tab switches and
 * alert taps start at the call and finish only after settle, so the tests look at the log on both
 * sides of it.
 */
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/UI/Tests/LifecycleLog.h"

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testlog::Log;

using TabScreen = testlog::AppearanceLoggingController;

// Starts each test with Home, Drafts and Settings as tabs 0 to 2, Home selected and its first
// appearance already cleared from the log. The scope is declared before the driver because members
// are built in that order and the driver is built from it.
class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        tabs->setViewControllers({home, drafts, settings}, false);
        scope.window()->setRootViewController(tabs);
        driver.settle();
        taken();
    }
    // Hands back the log and leaves it empty, so each check sees only the calls since the one
    // before.
    Log taken() { return std::exchange(*log, {}); }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<TabScreen> home = make<TabScreen>("Home", log);
    std::shared_ptr<TabScreen> drafts = make<TabScreen>("Drafts", log);
    std::shared_ptr<TabScreen> settings = make<TabScreen>("Settings", log);
    std::shared_ptr<TabBarController> tabs = make<TabBarController>();
};

TEST_F(TabBarTest, SwitchingTellsTheOldTabThenTheNewAndEndsOnTheNextTurn) {
    driver.selectTab(1);
    EXPECT_THAT(taken(), ElementsAre("Home willDisappear", "Drafts willAppear"));
    EXPECT_EQ(tabs->selectedViewController(), drafts);
    EXPECT_EQ(drafts->view()->superview(), tabs->view());
    // The old view has left the window already, although didDisappear is still to come.
    EXPECT_EQ(home->view()->window(), nullptr);
    driver.settle();
    EXPECT_THAT(taken(), ElementsAre("Home didDisappear", "Drafts didAppear"));

    driver.selectTab(1);  // the selected tab: nothing
    driver.settle();
    EXPECT_THAT(taken(), IsEmpty());
    EXPECT_EQ(drafts->tabBarController(), tabs);
    // Three tabs have indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(driver.selectTab(3), std::out_of_range);
}

TEST_F(TabBarTest, ReplacingTheTabsKeepsTheSelectionWhileItIsStillATab) {
    driver.selectTab(2);
    driver.settle();
    taken();
    tabs->setViewControllers({home, settings}, false);  // index 2 is gone: the first tab
    // Settings is still a tab, now at index 1, yet it gives way to Home, since the old index 2
    // does not fit a list of two.
    EXPECT_THAT(taken(), ElementsAre("Settings willDisappear", "Home willAppear"));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(drafts->parent(), nullptr);
    driver.settle();
    EXPECT_THAT(taken(), ElementsAre("Settings didDisappear", "Home didAppear"));
}

TEST_F(TabBarTest, HiddenTabBarCannotBeTapped) {
    tabs->tabBar().setHidden(true);
    // Tab 1 exists, which matters here: std::out_of_range is a std::logic_error, so a bad index
    // would pass this check as well.
    EXPECT_THROW(driver.selectTab(1), std::logic_error);
}

TEST(NavigationBarAppearanceTest, ProxyTintReachesBarsMadeAfterwardsAndLargeTitlesFollowTheItem) {
    testing::ApplicationScope scope;
    // Made before the proxy is changed, so it keeps the system blue: setting the proxy does not
    // reach bars that already exist.
    auto before = make<NavigationController>(make<ViewController>());
    NavigationBar::appearance().setTintColor(Color::rgb255(1, 118, 211));
    auto after = make<NavigationController>(make<ViewController>());
    EXPECT_EQ(before->navigationBar().tintColor(), Color::system(SystemColor::blue));
    EXPECT_EQ(after->navigationBar().tintColor(), Color::rgb255(1, 118, 211));

    auto& bar = after->navigationBar();
    NavigationItem item;
    // Stays on for all three cases, so the result depends on the item's mode alone.
    bar.prefersLargeTitles = true;
    const std::pair<LargeTitleDisplayMode, bool> cases[] = {{LargeTitleDisplayMode::automatic, true},
                                                            {LargeTitleDisplayMode::always, true},
                                                            {LargeTitleDisplayMode::never, false}};
    for (const auto& [mode, large] : cases) {
        item.largeTitleDisplayMode = mode;
        EXPECT_EQ(bar.showsLargeTitle(item), large);
    }
    testing::ApplicationScope next;  // a fresh application: a fresh proxy
    EXPECT_EQ(make<NavigationController>(make<ViewController>())->navigationBar().tintColor(),
              Color::system(SystemColor::blue));
}

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(presenter);
        driver.settle();
        alert->addAction(
            std::make_shared<AlertAction>("Delete", AlertActionStyle::destructive, [this](AlertAction& action) {
                // Asks the presenter at the time the handler runs, so the logged text itself tells
                // whether the alert had gone.
                log->push_back(action.title() +
                               (presenter->presentedViewController() ? " with the alert up" : " after the close"));
            }));
        auto later = std::make_shared<AlertAction>("Later", AlertActionStyle::defaultStyle);
        later->isEnabled = false;
        alert->addAction(later);
        alert->addAction(std::make_shared<AlertAction>("Cancel", AlertActionStyle::cancel));
    }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ViewController> presenter = make<ViewController>();
    std::shared_ptr<AlertController> alert =
        make<AlertController>("Delete draft?", "It cannot be restored.", AlertStyle::alert);
};

TEST_F(AlertTest, ActionClosesTheAlertFirstThenRunsItsHandler) {
    presenter->present(alert, true);
    driver.settle();
    driver.tapAlertAction("Delete");
    // The tap only starts the dismissal. The handler's line appears after settle, when the
    // presenter has let go of the alert.
    EXPECT_TRUE(alert->isBeingDismissed());
    EXPECT_THAT(*log, IsEmpty());
    driver.settle();
    EXPECT_THAT(*log, ElementsAre("Delete after the close"));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(AlertTest, OnlyAnEnabledActionOfThePresentedAlertCanBeTapped) {
    EXPECT_THROW(driver.tapAlertAction("Delete"), std::runtime_error);  // not presented
    presenter->present(alert, false);
    driver.settle();
    EXPECT_THROW(driver.tapAlertAction("Later"), std::runtime_error);  // disabled
    EXPECT_THROW(driver.tapAlertAction("Archive"), std::runtime_error);
    // The refused taps changed nothing: the alert is still up for the swipe check below.
    EXPECT_FALSE(alert->isBeingDismissed());
    EXPECT_FALSE(driver.interactiveDismiss(*alert));  // an alert is never swiped away
}

}  // namespace
}  // namespace platform::ui
