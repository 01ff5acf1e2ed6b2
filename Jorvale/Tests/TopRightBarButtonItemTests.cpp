/*
 * Drives bar items through navigation transitions and reads the badges' alpha, superview and
 * constraints to see when an item shows. The screens pass their appearance events on to their
 * items, and the fixture settles with the first screen as root, so its badge starts at 1 and the
 * second's at 0. Alphas are read both right after a transition starts and after the driver
 * settles, which separates the value set at once from the final one. The last test covers the
 * refresh control's layout on its own.
 */
#include "Jorvale/Refresh/QVORefreshControl.h"
#include "Jorvale/Refresh/TopRightBarButtonItem.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jorvale {
namespace {

namespace ui = platform::ui;

// A screen that forwards its events to its bar item, as its owner must; a layout pass comes with each
// appearance.
class ItemScreen : public ui::ViewController {
public:
    std::shared_ptr<ui::View> badge = ui::make<ui::View>(ui::Rect{{0, 0}, {24, 24}});
    std::shared_ptr<TopRightBarButtonItem> item;

    void didInit() override {
        ViewController::didInit();
        // Made here and not in a constructor, because weak_from_this gives an expired pointer
        // until a shared pointer owns the screen.
        item = TopRightBarButtonItem::make(badge, weak_from_this());
    }
    void viewWillAppear(bool animated) override {
        // Layout goes first, so the badge can be on the bar before its alpha is raised.
        item->onViewWillLayoutSubviews();
        item->onViewWillAppear(animated);
    }
    void viewWillDisappear(bool animated) override { item->onViewWillDisappear(animated); }
};

class TopRightBarButtonItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(navigation);
        // Lets the root's appearance finish, so that no transition is running when a test begins.
        driver.settle();
    }
    std::pair<double, double> alphas() const { return {first->badge->alpha(), second->badge->alpha()}; }

    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ItemScreen> first = ui::make<ItemScreen>();
    std::shared_ptr<ItemScreen> second = ui::make<ItemScreen>();
    // Declared after the first screen, which its initializer uses as the root.
    std::shared_ptr<ui::NavigationController> navigation = ui::make<ui::NavigationController>(first);
};

TEST_F(TopRightBarButtonItemTest, AttachedOnceAndFadedAlongPushPopAndACancelledInteractivePop) {
    auto& bar = navigation->navigationBar();
    EXPECT_EQ(alphas(), std::pair(1.0, 0.0));
    EXPECT_EQ(first->badge->superview().get(), &bar);

    navigation->push(second, true);  // alongside the push: at once in the model, recorded in its 0.35 s
    EXPECT_EQ(alphas(), std::pair(0.0, 1.0));
    // One change for each badge: the first goes to 0 and the second to 1.
    EXPECT_EQ(scope.app().animations().records().back().changes.size(), 2u);
    driver.settle();
    EXPECT_EQ(alphas(), std::pair(0.0, 1.0));

    // Starting the gesture already turns (0, 1) into (1, 0), before it is known whether the pop
    // will complete.
    auto pop = driver.beginInteractivePop();
    EXPECT_EQ(alphas(), std::pair(1.0, 0.0));
    pop.cancel();  // the popped screen was the "from" side: its item comes back
    EXPECT_EQ(alphas(), std::pair(0.0, 1.0));
    // Settling after the cancel must not bring the abandoned pop's values back.
    driver.settle();
    EXPECT_EQ(alphas(), std::pair(0.0, 1.0));

    pop = driver.beginInteractivePop();
    pop.finish();
    driver.settle();
    EXPECT_EQ(alphas(), std::pair(1.0, 0.0));

    // Pushing the same screen again reuses its item and badge, so a second attachment would be
    // caught by the counts below. The way back this time runs without the gesture.
    navigation->push(second, true);
    driver.settle();
    driver.back();
    driver.settle();
    EXPECT_EQ(alphas(), std::pair(1.0, 0.0));

    for (const auto& screen : {first, second}) {  // many layout passes, one attachment each
        EXPECT_EQ(std::count(bar.subviews().begin(), bar.subviews().end(), screen->badge), 1);
        std::vector<std::string> constraints;
        // Attaching twice would leave extra constraints even if the bar listed the badge once, so
        // the whole set is compared: 20 points in from the trailing edge and 6 up from the bottom.
        for (const auto& constraint : ui::constraintsInvolving(*screen->badge)) {
            constraints.push_back(constraint->debugDescription());
        }
        EXPECT_THAT(constraints, ::testing::UnorderedElementsAre("View.trailing == superview.trailing - 20",
                                                                 "View.bottom == superview.bottom - 6"));
        // The exposed constraint is the trailing one: its constant is -20, where the bottom one
        // has -6.
        EXPECT_EQ(screen->item->inPlaceConstraint()->constant(), -20);
        EXPECT_TRUE(screen->badge->layer().masksToBounds());
        EXPECT_FALSE(screen->badge->translatesAutoresizingMaskIntoConstraints());
    }

    // The screen still holds the badge, so it is the item's destruction that detaches it, not the
    // badge's own.
    second->item.reset();  // releasing the item takes its view off the bar
    EXPECT_EQ(second->badge->superview(), nullptr);
}

TEST_F(TopRightBarButtonItemTest, WithoutACoordinatorOrAnimationTheAlphaChangesAtOnce) {
    auto& item = *first->item;
    // Each round starts at alpha 1, drops to 0 and returns to 1, so the second round begins from
    // the same state as the first.
    for (bool animated : {false, true}) {  // no transition runs: no coordinator
        item.onViewWillDisappear(animated);
        EXPECT_EQ(first->badge->alpha(), 0);
        item.onViewWillAppear(animated);
        EXPECT_EQ(first->badge->alpha(), 1);
    }
    // Counted after the loop, so that a difference can come only from the push below.
    const auto recorded = scope.app().animations().records().size();
    navigation->push(second, false);  // a coordinator, but unanimated
    EXPECT_EQ(first->badge->alpha(), 0);
    EXPECT_EQ(scope.app().animations().records().size(), recorded);
}

TEST_F(TopRightBarButtonItemTest, WhilePresentingTheItemStaysAndAGoneControllerOnlyAppears) {
    // The new screen is presented over the navigation controller that contains the first one, so
    // the disappearance reported next must leave the badge at 1.
    navigation->present(ui::make<ui::ViewController>(), false);
    driver.settle();
    first->item->onViewWillDisappear(true);
    EXPECT_EQ(first->badge->alpha(), 1);

    auto badge = ui::make<ui::View>();
    // The temporary argument is the controller's only owner, so the controller is destroyed when
    // this statement ends and the item has to work without it.
    auto orphan = TopRightBarButtonItem::make(badge, std::make_shared<ui::ViewController>());  // already gone
    EXPECT_EQ(badge->alpha(), 0);
    orphan->onViewWillLayoutSubviews();
    orphan->onViewWillDisappear(false);
    EXPECT_EQ(badge->superview(), nullptr);
    EXPECT_EQ(badge->alpha(), 0);
    orphan->onViewWillAppear(true);
    EXPECT_EQ(badge->alpha(), 1);

    // Here the controller is alive but has no navigation bar to attach to; its alpha still follows
    // the appearance.
    auto outside = ui::make<ItemScreen>();  // in no navigation controller: never attached
    outside->item->onViewWillLayoutSubviews();
    outside->item->onViewWillAppear(false);
    EXPECT_EQ(outside->badge->superview(), nullptr);
    EXPECT_EQ(outside->badge->alpha(), 1);
}

TEST(QVORefreshControlTest, EachLayoutPassAssignsTheFrameAgain) {
    ui::testing::ApplicationScope scope;
    auto control = ui::make<QVORefreshControl>(ui::Rect{{0, -60}, {390, 60}});
    // The animation block makes the write visible: assigning the frame is recorded even though the
    // value stays the same, while a layout pass that skipped the assignment would leave no change
    // to find.
    ui::animate(ui::Seconds{0.25}, [&] { control->layoutSubviews(); });
    const auto& record = scope.app().animations().records().back();
    ASSERT_EQ(record.changes.size(), 1u);
    EXPECT_EQ(record.changes[0].property, "frame");
    EXPECT_EQ(record.changes[0].to, ui::AnimatedValue(ui::Rect{{0, -60}, {390, 60}}));
    EXPECT_EQ(control->frame(), (ui::Rect{{0, -60}, {390, 60}}));
}

}  // namespace
}  // namespace jorvale
