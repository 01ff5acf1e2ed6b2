/*
 * Checks the bubble that slides over the action bar, first by moving it directly and then through
 * the joystick's long press. The bar is laid out normally first and then switched to joystick mode
 * by enabling scrolling, updating the widths and laying out again. Each moveBubble() call passes a
 * horizontal step; the bubble stretches, snaps to a neighbouring entry or springs back, and
 * selection ticks are counted by the application. Ending the move on an active bubble reports a
 * pick after an animation, while an idle bubble reports none. The joystick fixture turns scrolling
 * off again, so that the press itself has to enter and leave the mode.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/ActionBar/ActionBubble.h"
#include "Yarrowel/Joystick/Joystick.h"
#include "Yarrowel/Joystick/JoystickSlider.h"
#include "Yarrowel/Tests/ActionFixtures.h"

#include <gtest/gtest.h>

namespace yarrowel {
namespace {

namespace ui = platform::ui;
using platform::dispatch::MainQueue;

// A 450-point bar of six actions in joystick mode: 4.5 slots of 100 points.
class BubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(root);
        root->view()->addSubview(bar);
        for (int index = 0; index < 6; ++index)
            host->actions.push_back(action("a" + std::to_string(index), "A" + std::to_string(index)));
        bar->dataSource = host;
        bar->delegate = host;
        bar->reload();
        driver.settle();
        // Enabling scrolling is what selects joystick mode, and the widths are recomputed only by
        // the next call. Without these three steps the six actions would keep the layout with a
        // More entry at index 3.
        bar->scrollContainer()->isScrollEnabled = true;
        bar->updateActionWidths();
        bar->layoutIfNeeded();
    }
    int ticks() { return scope.app().selectionFeedbackCount(); }
    std::shared_ptr<ActionBubble> bubble() { return bar->getBubble(); }
    // The entry the bubble sits on, by its centre.
    int bubbleEntry() { return int(bubble()->frame().midX() / 100); }
    // Judged by the title colour alone, which turns white at once, while the return to the normal
    // look needs a drain of the main queue.
    bool inverted(int index) { return bar->getActionViews()[index]->label()->textColor() == ui::Color::white(); }

    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<ActionHost> host = std::make_shared<ActionHost>();
    std::shared_ptr<NativeActionBarView> bar =
        makeBar(*configuration(std::make_shared<FakeImageProvider>(), std::make_shared<FakePresenterProvider>()),
                {{0, 0}, {450, 73}});
};

TEST_F(BubbleTest, FirstMoveMakesTheBubbleOnTheFirstSlot) {
    // The count is taken beforehand so that the test can show that the first placement is not
    // animated.
    const size_t animations = scope.app().animations().records().size();
    bar->moveBubble(0);
    ASSERT_TRUE(bubble());
    EXPECT_EQ(bubble()->superview(), bar->containerView());
    // The front of the subview list is drawn first, so the bubble lies behind the entries' titles
    // and icons.
    EXPECT_EQ(bar->containerView()->subviews().front(), bubble());
    EXPECT_EQ(ticks(), 1);
    EXPECT_EQ(scope.app().animations().records().size(), animations);
    EXPECT_EQ(bubble()->frame().minX(), 2.5);
    // The bubble leaves 5 percent of the 73-point height free at the top and bottom: 3.65 + 65.7 +
    // 3.65 = 73.
    EXPECT_NEAR(bubble()->frame().minY(), 3.65, 1e-9);
    EXPECT_NEAR(bubble()->frame().size.height, 65.7, 1e-9);
    EXPECT_EQ(bubble()->layer().cornerRadius(), 20);
    MainQueue::drain();
    EXPECT_TRUE(inverted(0));
    EXPECT_FALSE(inverted(1));
    EXPECT_EQ(ActionBubble(ui::Rect{{0, 0}, {60, 50}}).intrinsicContentSize(), (ui::Size{60, 50}));
}

TEST_F(BubbleTest, StepsPastTheEndsAreRefusedAndForgotten) {
    bar->moveBubble(0);
    // There is no entry to the left of the first one, so the bubble stays put and the previous
    // step is reset to the sentinel, leaving the next move with no direction to compare against.
    bar->moveBubble(-30);
    EXPECT_EQ(bar->previousX(), NativeActionBarView::noPreviousX);
    EXPECT_EQ(bubble()->frame().minX(), 2.5);
}

TEST_F(BubbleTest, ReversalSpringsBackWithoutATick) {
    bar->moveBubble(0);
    // At most ten steps, 150 points in all, so that a bubble that never snaps fails the assertion
    // below instead of looping forever.
    for (int step = 0; step < 10 && bubbleEntry() == 0; ++step) bar->moveBubble(15);
    ASSERT_EQ(bubbleEntry(), 1);
    const int before = ticks();
    bar->moveBubble(10);
    EXPECT_GT(bubble()->frame().size.width, 95);
    // The direction flips while the bubble is stretched to the right. It returns to its entry
    // without a tick, and unlike a refused step this one is remembered as the previous step.
    bar->moveBubble(-10);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(bubbleEntry(), 1);
    EXPECT_EQ(bar->previousX(), -10);
}

TEST_F(BubbleTest, SlowDragSnapsToTheNextEntryWithOneTickEach) {
    bar->moveBubble(0);
    int snaps = 0;
    for (int step = 0; step < 40 && snaps < 4; ++step) {
        const int before = bubbleEntry();
        bar->moveBubble(15);
        if (bubbleEntry() != before) ++snaps;
    }
    EXPECT_EQ(snaps, 4);
    EXPECT_EQ(bubbleEntry(), 4);
    // One tick for making the bubble and one for each of the four snaps.
    EXPECT_EQ(ticks(), 5);
    MainQueue::drain();
    EXPECT_TRUE(inverted(4));
    EXPECT_FALSE(inverted(3));
    EXPECT_FALSE(inverted(0));
    // Entry 4 spans 400 to 500. At offset 100 the 450-point bar shows 100 to 550, which takes in
    // the first half of entry 5 as a hint that more follows.
    EXPECT_DOUBLE_EQ(bar->scrollContainer()->contentOffset().x, 100);  // half of entry 5 shows
}

TEST_F(BubbleTest, ReleaseOnAnActiveBubbleSelectsAfterTheBounce) {
    bar->moveBubble(0);
    EXPECT_TRUE(bar->endBubbleMove(0, {}));
    // The return value already says that a pick will follow, but the delegate hears of it only
    // once the animation has run.
    EXPECT_TRUE(host->picks.empty());
    driver.settle();
    EXPECT_EQ(host->picks, std::vector<int>{0});
    EXPECT_EQ(ticks(), 4);  // made, settled, and twice in the bounce
    EXPECT_FALSE(bubble());
    EXPECT_FALSE(inverted(0));
}

TEST_F(BubbleTest, ReleaseOnAnIdleBubbleSelectsNothing) {
    // Without a bubble there is nothing to end, and the result is the same false as for an idle
    // one.
    EXPECT_FALSE(bar->endBubbleMove(0, {}));
    bar->moveBubble(0);
    auto made = bubble();
    bar->idleBubble();
    EXPECT_TRUE(made->inIdleMode());
    EXPECT_EQ(made->backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(bar->endBubbleMove(0, {}));
    // The bar lets go of the bubble immediately, whereas the view itself leaves the container only
    // after the fade has settled; `made` keeps it reachable for that check.
    EXPECT_FALSE(bubble());
    driver.settle();
    EXPECT_EQ(made->superview(), nullptr);
    EXPECT_TRUE(host->picks.empty());
}

// A queued normal look must not overwrite an inverted look that was requested after it.
TEST_F(BubbleTest, SnapKeepsTheInvertedLookOverAPendingRefresh) {
    bar->moveBubble(0);
    MainQueue::drain();
    bar->idleBubble();   // queues the normal look of every entry, entry 0 included
    bar->moveBubble(0);  // active again: entry 0 inverted at once
    MainQueue::drain();
    EXPECT_TRUE(inverted(0));
}

TEST_F(BubbleTest, ReloadDropsTheBubbleAndItsConstraints) {
    bar->moveBubble(0);
    bar->moveBubble(10);
    // Keeps the dropped bubble alive so that constraints still naming it can be looked up after
    // the reload.
    auto old = bubble();
    bar->reload();
    EXPECT_FALSE(bubble());
    EXPECT_EQ(bar->previousX(), NativeActionBarView::noPreviousX);
    EXPECT_TRUE(ui::constraintsInvolving(*old).empty());
    driver.settle();
    // Joystick mode is set up again here, as after the reload in SetUp(), before the bubble is
    // made anew.
    bar->scrollContainer()->isScrollEnabled = true;
    bar->updateActionWidths();
    bar->layoutIfNeeded();
    EXPECT_NO_THROW(bar->moveBubble(0));
    EXPECT_EQ(bubble()->superview(), bar->containerView());
}

TEST_F(BubbleTest, ZeroWidthBarMakesNoBubble) {
    bar->setFrame({{0, 0}, {0, 73}});
    bar->moveBubble(0);
    EXPECT_FALSE(bubble());
    EXPECT_EQ(bar->firstVisibleSlotX(), 0);
}

// The joystick over a host view holding the bar.
class JoystickTest : public BubbleTest, public JoystickDelegate, public JoystickResponder {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        bar->scrollContainer()->isScrollEnabled = false;
        bar->updateActionWidths();
        bar->layoutIfNeeded();
        MainQueue::drain();
        hostView->setFrame({{0, 444}, {450, 400}});
        root->view()->addSubview(hostView);
        joystick->setFrame({{0, 444}, {450, 400}});  // its last 34 points lie in the bottom safe area
        root->view()->addSubview(joystick);
        joystick->addGestureToView(*hostView);
    }
    // The delegate refers to this fixture, so it is cleared before the members start to be
    // destroyed.
    void TearDown() override { joystick->delegate.reset(); }
    void attach() {
        // The aliasing pointer shares ownership of the `self` token but points at the fixture. The
        // weak pointer thus stays valid as long as the token lives, and nothing ever tries to
        // delete the fixture, which the test framework owns.
        joystick->delegate = std::weak_ptr<JoystickDelegate>(std::shared_ptr<JoystickDelegate>(self, this));
    }

    std::shared_ptr<JoystickResponder> responder(Joystick&) override {
        // A null responder is how the delegate refuses a press.
        return starts ? std::shared_ptr<JoystickResponder>(self, static_cast<JoystickResponder*>(this)) : nullptr;
    }
    void moveDidEnd(Joystick&, std::shared_ptr<JoystickResponder>) override { ++ends; }
    std::shared_ptr<NativeActionBarView> actionBar() override { return bar; }
    bool shouldStartJoystick() override { return true; }

    std::shared_ptr<int> self = std::make_shared<int>();
    bool starts = true;
    int ends = 0;
    std::shared_ptr<ui::View> hostView = ui::make<ui::View>();
    std::shared_ptr<Joystick> joystick = ui::make<Joystick>(true, bar->appearance());
};

TEST_F(JoystickTest, PressBeginsTheBubbleAndASlideSelects) {
    attach();
    EXPECT_EQ(joystick->longPress()->minimumPressDuration, ui::Seconds{0.25});
    auto press = driver.longPress(*hostView, {50, 100});
    EXPECT_TRUE(bar->scrollContainer()->isScrollEnabled);
    // In joystick mode all entries can be reached by scrolling, so index 3 shows its own action
    // instead of More.
    EXPECT_FALSE(bar->getActionViews()[3]->isMore());
    ASSERT_TRUE(bubble());
    EXPECT_EQ(joystick->slider()->alpha(), 1);
    press.move({90, 100});
    EXPECT_EQ(bar->previousX(), 120);  // three times the finger's 40 points
    press.move({200, 100}).move({260, 100});
    // Read before the release, because afterwards the bubble is gone.
    const int chosen = bubbleEntry();
    press.end();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(host->picks.empty());
    driver.settle();
    EXPECT_EQ(host->picks, std::vector<int>{chosen});
    EXPECT_FALSE(bar->scrollContainer()->isScrollEnabled);
    EXPECT_TRUE(bar->getActionViews()[3]->isMore());
    EXPECT_EQ(joystick->slider()->alpha(), 0);
}

TEST_F(JoystickTest, FarVerticallyTheBubbleRestsAndReleasePicksNothing) {
    attach();
    auto press = driver.longPress(*hostView, {50, 100});
    // The press began at height 100, so this is 99.9 points away and the bubble stays active; the
    // full 100 points of the next move put it to rest.
    press.move({60, 0.1});
    EXPECT_FALSE(bubble()->inIdleMode());
    press.move({70, 0});
    EXPECT_TRUE(bubble()->inIdleMode());
    press.end();
    // The delegate is told that the move ended even when nothing is picked.
    EXPECT_EQ(ends, 1);
    driver.settle();
    EXPECT_TRUE(host->picks.empty());
    EXPECT_FALSE(bubble());
}

TEST_F(JoystickTest, CancelRestoresWithoutTellingTheDelegate) {
    attach();
    auto press = driver.longPress(*hostView, {50, 100});
    // A cancelled press rests the bubble and restores the bar, but moveDidEnd() is reserved for a
    // real release.
    press.cancel();
    EXPECT_TRUE(bubble()->inIdleMode());
    driver.settle();
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(bar->scrollContainer()->isScrollEnabled);
    EXPECT_FALSE(joystick->currentResponder());
}

TEST_F(JoystickTest, RefusedOrUnplacedPressesLeaveTheBarAlone) {
    driver.longPress(*hostView, {50, 100}).end();  // no delegate
    attach();
    starts = false;
    driver.longPress(*hostView, {50, 100}).end();
    EXPECT_FALSE(bubble());
    EXPECT_FALSE(bar->scrollContainer()->isScrollEnabled);
    EXPECT_EQ(ends, 0);
    starts = true;
    // The strip begins at 400 - 34 = 366, so a press at 390 makes the recognizer fail before the
    // delegate matters.
    driver.longPress(*hostView, {50, 390});  // in the bottom safe-area strip of the joystick's frame
    EXPECT_FALSE(bubble());
    EXPECT_EQ(joystick->longPress()->state(), ui::GestureState::failed);
}

TEST_F(JoystickTest, SliderIndicatorStaysInsideItsBar) {
    joystick->layoutIfNeeded();
    auto strip = joystick->slider()->bar();
    // Four fifths of the 450-point width. The indicator's left edge runs from 0 to 260 on it: the
    // middle position 180 gives 130, half of that range, and 1000 stops at the end.
    EXPECT_EQ(strip->frame().size.width, 360);
    strip->moveIndicator(0);
    EXPECT_EQ(strip->indicator()->frame().minX(), 0);
    strip->moveIndicator(1000);
    EXPECT_EQ(strip->indicator()->frame().minX(), 260);
    strip->moveIndicator(180);
    EXPECT_EQ(strip->indicator()->frame().minX(), 130);
}

}  // namespace
}  // namespace yarrowel
