/*
 * Exercises the half sheet without a device: an ApplicationScope stands in for the app, a Driver
 * plays taps and pans, and settle() lets pending animations and dismissals end. The fixture
 * presents a SheetController from a root controller, and that sheet answers from plain fields and
 * records size updates, so a test sets the answers first and reads the effects afterwards.
 * Expected positions come from the 844-point window height, where a ratio r puts the sheet's top
 * at 844 * (1 - r). The drag tests reuse the fixture with the sheet already presented and take the
 * drag object from the delegate, so pans and direct calls act on the same state.
 */
#include "Drellick/Presentable/DrellickAppearance.h"
#include "Drellick/Presentable/DrellickHeaderView.h"
#include "Drellick/Presentable/DrellickPresentable.h"
#include "Drellick/Presentation/DrellickModalPresentationController.h"
#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Drellick/Transition/DrellickInteractiveTransitioning.h"
#include "Drellick/Transition/DrellickTransitionState.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace drellick {
namespace {

namespace ui = platform::ui;
using ::testing::ElementsAre;

// A sheet with a table filling its view, answering the presentable's questions as told.
class SheetController : public DrellickPresentable, public DrellickUpdate {
public:
    // Read when the delegate builds the presentation controller, so it has to be set before
    // present().
    double initialHeight = 0.5;
    // Written by the presentable's own scroll and touch handling as well as by tests; while true,
    // pans leave the sheet where it is.
    bool ignoreDrag = false;
    // The table's last resting offset, kept apart from its live content offset so that a touch can
    // be judged by where scrolling ended.
    ui::Point offset;
    // Sizes in the order they were reported, repeats included, so a test can check the sequence as
    // well as the last one.
    std::vector<DrellickPresentationSize> updates;
    std::shared_ptr<ui::TableView> tableView = ui::make<ui::TableView>(ui::Rect{}, ui::TableStyle::plain);

    // Runs when the view is first loaded, which the delegate's constructor already causes by
    // attaching the pan recogniser. The table exists before that, as it is made with the
    // controller.
    void viewDidLoad() override {
        tableView->setFrame(view()->bounds());
        view()->addSubview(tableView);
    }
    double halfSheetViewInitialHeight() override { return initialHeight; }
    std::string backgroundViewAccessibilityLabel() override { return "Close"; }
    bool shouldIgnoreDrag() const override { return ignoreDrag; }
    void setShouldIgnoreDrag(bool ignore) override { ignoreDrag = ignore; }
    ui::Point lastScrollOffset() const override { return offset; }
    void setLastScrollOffset(ui::Point point) override { offset = point; }
    std::shared_ptr<ui::TableView> table() const override { return tableView; }
    void updateSize(DrellickPresentationSize size) override { updates.push_back(size); }
};

// Stands for an animator when the delegate is asked for its interaction controller.
class NoAnimator : public ui::AnimatedTransitioning {
public:
    ui::Seconds transitionDuration(const ui::TransitionContext*) const override { return ui::Seconds{0}; }
    void animateTransition(std::shared_ptr<ui::TransitionContext>) override {}
};

// Ratios match a size by exact value: 0.8 is full, while 0.81 and even 1.0 give no size. Numbers
// outside the state range, such as 4, give nullopt too.
TEST(HalfSheetValues, SizesAndStatesMapBothWays) {
    EXPECT_EQ(presentationSize(0.8), DrellickPresentationSize::full);
    EXPECT_EQ(presentationSize(0.5), DrellickPresentationSize::half);
    EXPECT_EQ(presentationSize(0.0), DrellickPresentationSize::zero);
    EXPECT_EQ(presentationSize(0.81), std::nullopt);
    EXPECT_EQ(presentationSize(1.0), std::nullopt);
    EXPECT_EQ(transitionState(4), std::nullopt);
    EXPECT_EQ(transitionState(2), DrellickTransitionState::closeToFull);
    EXPECT_EQ(presentationSize(DrellickTransitionState::closeToFull), DrellickPresentationSize::full);
    EXPECT_EQ(transitionState(DrellickPresentationSize::zero), DrellickTransitionState::empty);
}

TEST(HalfSheetValues, ProgressThresholds) {
    const struct {
        float progress;
        DrellickTransitionState state;
    } cases[] = {
        {0, DrellickTransitionState::full},
        {-1, DrellickTransitionState::full},
        {0.0001f, DrellickTransitionState::closeToFull},
        {0.31f, DrellickTransitionState::closeToFull},
        {0.32f, DrellickTransitionState::half},
        {0.54f, DrellickTransitionState::half},
        {0.55f, DrellickTransitionState::empty},
        {1, DrellickTransitionState::empty},
        {std::numeric_limits<float>::quiet_NaN(), DrellickTransitionState::empty},
    };
    for (const auto& each : cases) EXPECT_EQ(stateForProgress(each.progress), each.state) << each.progress;
}

class HalfSheetTest : public ::testing::Test {
protected:
    // The root has to be in a window before present() is called on it.
    void SetUp() override { scope.window()->setRootViewController(root); }

    // Presents the sheet as the bar does and lets the presentation end.
    void present() {
        // Style and delegate are both set before root->present(), because the presentation
        // controller is obtained from the delegate while presenting.
        sheet->setModalPresentationStyle(ui::ModalPresentationStyle::custom);
        // A fresh delegate for each call, as one serves a single presentation. The fixture's
        // member is what keeps it alive, since the sheet refers to it weakly.
        delegate = std::make_shared<DrellickTransitioningDelegate>(sheet, root);
        sheet->setTransitioningDelegate(delegate);
        root->present(sheet, true);
        driver.settle();
    }
    // Null when the sheet has no presentation controller or one of another type, so callers use it
    // only after present().
    std::shared_ptr<DrellickModalPresentationController> presentation() {
        return std::dynamic_pointer_cast<DrellickModalPresentationController>(sheet->presentationController());
    }
    double sheetTop() { return sheet->view()->frame().origin.y; }

    // Declared before the driver because the driver is constructed from it; members are built in
    // declaration order and destroyed in reverse.
    ui::testing::ApplicationScope scope;  // 390 x 844
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<SheetController> sheet = ui::make<SheetController>();
    std::shared_ptr<DrellickTransitioningDelegate> delegate;
};

// Calls the presentable's default behaviour directly, with no presentation. halfSheetFrame() keeps
// the size and moves only the origin: for a height of 800, ratio 0.5 gives y = 400 and ratio 0
// gives y = 800, just below the visible area.
TEST_F(HalfSheetTest, PresentableDefaults) {
    sheet->view()->setFrame({{0, 0}, {375, 800}});
    EXPECT_EQ(sheet->halfSheetFrame(0.5), (ui::Rect{{0, 400}, {375, 800}}));
    EXPECT_EQ(sheet->halfSheetFrame(0.0).origin.y, 800);

    // Table scrolling is on only at full size, so at half a finger on the table drags the sheet
    // instead. Each change is also passed on to updateSize().
    sheet->didChangeToSize(DrellickPresentationSize::half);
    EXPECT_FALSE(sheet->tableView->isScrollEnabled);
    sheet->didChangeToSize(DrellickPresentationSize::full);
    EXPECT_TRUE(sheet->tableView->isScrollEnabled);
    EXPECT_THAT(sheet->updates, ElementsAre(DrellickPresentationSize::half, DrellickPresentationSize::full));

    // Half a point of scroll is already enough to make drags ignored, and returning to 0 hands
    // them back to the sheet.
    sheet->tableView->setContentOffset({0, 0.5});
    sheet->scrollViewDidScroll(*sheet->tableView);
    EXPECT_TRUE(sheet->ignoreDrag);
    sheet->tableView->setContentOffset({0, 0});
    sheet->scrollViewDidScroll(*sheet->tableView);
    EXPECT_FALSE(sheet->ignoreDrag);
    sheet->tableView->setContentOffset({0, 30});
    // Set by hand so that the clearing below is visible: the end of deceleration stores the
    // resting offset and allows drags again even though the table rests at 30, not at its top.
    sheet->ignoreDrag = true;
    sheet->scrollViewDidEndDecelerating(*sheet->tableView);
    EXPECT_EQ(sheet->offset, (ui::Point{0, 30}));
    EXPECT_FALSE(sheet->ignoreDrag);
}

// Three conditions must hold together for drags to be ignored: the table rests scrolled, the sheet
// is at full, and the touch is in the table. The first row meets all three and each later row
// breaks exactly one.
TEST_F(HalfSheetTest, TouchInTheScrolledTableOfAFullSheetIgnoresDrags) {
    auto outside = ui::make<ui::View>();
    sheet->view()->addSubview(outside);
    ui::PanGestureRecognizer recognizer;
    const struct {
        double restingOffset;
        bool atFull, inTable, ignores;
    } cases[] = {{10, true, true, true}, {0, true, true, false}, {10, false, true, false}, {10, true, false, false}};
    for (const auto& each : cases) {
        // Cleared for each row so that the true left by the first one cannot pass for a later
        // result.
        sheet->ignoreDrag = false;
        sheet->offset = {0, each.restingOffset};
        sheet->view()->setFrame(each.atFull ? sheet->halfSheetFrame(0.8) : sheet->halfSheetFrame(0.5));
        const ui::Touch touch{each.inTable ? std::shared_ptr<ui::View>(sheet->tableView) : outside, {}};
        // The touch is accepted in every row; ignoring a drag is expressed through the flag, not
        // by refusing the touch.
        EXPECT_TRUE(sheet->shouldReceive(recognizer, touch));
        EXPECT_EQ(sheet->ignoreDrag, each.ignores) << each.restingOffset << each.atFull << each.inTable;
    }
}

// The order of the subviews matters as well as their number, since the checks below reach them by
// index.
TEST_F(HalfSheetTest, HeaderBuildsItsPartsFromTheAppearanceOfItsTime) {
    auto header = ui::make<DrellickHeaderView>("Actions");
    ASSERT_EQ(header->subviews().size(), 3u);
    EXPECT_EQ(header->subviews()[0], header->bottomBorder());
    EXPECT_EQ(header->subviews()[1], header->titleLabel());
    EXPECT_EQ(header->subviews()[2], header->handleBar());
    EXPECT_EQ(header->titleLabel()->text(), "Actions");
    EXPECT_EQ(header->handleBar()->layer().cornerRadius(), 3);
    EXPECT_EQ(header->backgroundColor(), ui::Color::rgb255(0xFA, 0xFA, 0xF9));
    EXPECT_EQ(header->titleLabel()->font(), ui::Font::boldSystem(16));
    // Constraints may be held by the header or by one of its parts, so the total is summed over
    // both and does not depend on which view holds which.
    size_t constraints = header->constraints().size();
    for (const auto& part : header->subviews()) constraints += part->constraints().size();
    EXPECT_EQ(constraints, 11u);
    // With the autoresizing mask still translated, the platform would add constraints of its own
    // that can conflict with the explicit ones.
    for (const auto& view : {std::shared_ptr<ui::View>(header), header->bottomBorder(),
                             std::shared_ptr<ui::View>(header->titleLabel()), header->handleBar()}) {
        EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
    }
    EXPECT_EQ(ui::make<DrellickHeaderView>()->titleLabel()->text(), "");

    // titleColor is a replaceable function shared by the whole process, so it is put back before
    // the checks. Colours are read when a header is built: the one made during the swap has the
    // new colour, and the earlier header keeps the one it was built with.
    const auto original = DrellickAppearance::titleColor;
    DrellickAppearance::titleColor = [] { return ui::Color::rgb255(1, 2, 3); };
    auto later = ui::make<DrellickHeaderView>("Later");
    DrellickAppearance::titleColor = original;
    EXPECT_EQ(later->titleLabel()->textColor(), ui::Color::rgb255(1, 2, 3));
    EXPECT_EQ(header->titleLabel()->textColor(), ui::Color::rgb255(0x3E, 0x3E, 0x3C));
}

// The sheet's wish is capped at 0.5, so 0.7 opens at 0.5 with its top at 422, and 0.3 opens as
// asked at 590.8. With the screen reader running the wish is not consulted and the sheet opens at
// 0.8, with its top at 168.8.
TEST_F(HalfSheetTest, InitialHeightIsCappedAtHalfAndFullUnderVoiceOver) {
    const struct {
        double asked;
        bool voiceOver;
        double opensAt;
    } cases[] = {{0.7, false, 0.5}, {0.3, false, 0.3}, {0.3, true, 0.8}};
    for (const auto& each : cases) {
        sheet = ui::make<SheetController>();
        sheet->initialHeight = each.asked;
        // Has to come before present(), because the opening height is decided when the delegate
        // makes the presentation controller.
        scope.app().accessibility().setVoiceOverRunning(each.voiceOver);
        present();
        EXPECT_DOUBLE_EQ(sheetTop(), 844 - 844 * each.opensAt) << each.asked;
        EXPECT_EQ(presentation()->backgroundView()->accessibility().label, "Close");
        // The root can present the next row's sheet only after this one is gone, hence the settle
        // as well.
        sheet->dismiss(false);
        driver.settle();
    }
}

TEST_F(HalfSheetTest, PresentationDimsBehindTheSheetAndRoundsItsTopCorners) {
    present();
    auto background = presentation()->backgroundView();
    EXPECT_EQ(background->superview(), presentation()->containerView());
    // First among the container's subviews means lowest, so the dimming lies behind the sheet and
    // does not cover it.
    EXPECT_EQ(presentation()->containerView()->subviews().front(), background);
    EXPECT_EQ(background->backgroundColor(), ui::Color(0, 0, 0, 0.4, ui::ColorSpace::displayP3));
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(sheet->view()->layer().mask());
    // An assertion that stops the test, since the next check dereferences the mask.
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->path, ui::Path::roundedRect(sheet->view()->bounds(),
                                                ui::RectCorners::topLeft | ui::RectCorners::topRight, {10, 10}));
    sheet->dismiss(true);
    // Read without settling first: the animated dismissal gives the background its final colour at
    // once and only the display catches up later.
    EXPECT_EQ(background->backgroundColor(), ui::Color::clear());
}

// The delegate hands out its drag as interaction controller for every dismissal, including those
// no finger drives. Each of the three ways must still finish, which shows that the dismissal does
// not wait for pan events.
TEST_F(HalfSheetTest, BackgroundTapActivateAndEscapeDismissWithoutWaitingOnTheDrag) {
    for (int way = 0; way < 3; ++way) {
        present();
        auto background = presentation()->backgroundView();
        NoAnimator animator;
        EXPECT_EQ(delegate->interactionControllerForDismissal(animator), delegate->dismissInteractive());
        if (way == 0) {
            driver.tap(*background);
        } else {
            // Only the chosen action runs: activation on the second pass, escape on the third.
            // Both must report that they were handled.
            EXPECT_TRUE(way == 1 ? driver.activate(*background) : driver.escape(*background));
        }
        driver.settle();
        EXPECT_EQ(root->presentedViewController(), nullptr) << way;
    }
    // A background view outside any presentation has nothing to dismiss, yet activation must still
    // return true.
    auto orphan = ui::make<DrellickBackgroundView>();
    EXPECT_TRUE(orphan->accessibilityActivate());
    EXPECT_EQ(orphan->gestureRecognizers().front()->actionNames(), std::vector<std::string>{"backgroundViewTapped"});
}

TEST_F(HalfSheetTest, LabelWrittenAfterPresentationReachesTheBackground) {
    present();
    presentation()->setBackgroundViewAccessibilityLabel("Showing full");
    EXPECT_EQ(presentation()->backgroundView()->accessibility().label, "Showing full");
}

// The half ratio survives the change of size: in a container 390 high the top moves to 390 * 0.5 =
// 195, while the sheet keeps the container's full size and its lower part lies off screen.
TEST_F(HalfSheetTest, RotationResizesBackgroundAndSheet) {
    present();
    auto oldMask = sheet->view()->layer().mask();
    scope.window()->transitionToSize({844, 390});
    EXPECT_EQ(presentation()->backgroundView()->frame().size.width, 844);
    EXPECT_EQ(sheet->view()->frame(), (ui::Rect{{0, 195}, {844, 390}}));
    // The corner path is built from the view's bounds, so a new size needs a new mask; the old one
    // would still have the portrait outline.
    EXPECT_NE(sheet->view()->layer().mask(), oldMask);
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(sheet->view()->layer().mask());
    EXPECT_EQ(mask->path->bounds(), (ui::Rect{{0, 0}, {844, 390}}));
}

// Once the test drops its own references, both controllers must be gone although the delegate, and
// through it the drag and its recogniser, is still held. One strong reference in that chain would
// keep them from expiring.
TEST_F(HalfSheetTest, DelegateAndDragKeepNeitherControllerAlive) {
    auto presenting = ui::make<ui::ViewController>();
    auto presented = ui::make<SheetController>();
    std::weak_ptr<ui::ViewController> weakPresenting = presenting;
    std::weak_ptr<SheetController> weakPresented = presented;
    auto held = std::make_shared<DrellickTransitioningDelegate>(presented, presenting);
    EXPECT_EQ(held->presented(), presented);
    EXPECT_EQ(held->presenting(), presenting);
    EXPECT_EQ(held->dismissInteractive()->viewController(), presented);
    presenting.reset();
    presented.reset();
    EXPECT_TRUE(weakPresenting.expired());
    EXPECT_TRUE(weakPresented.expired());
    EXPECT_EQ(held->presented(), nullptr);
    EXPECT_EQ(held->presenting(), nullptr);

    auto drag = held->dismissInteractive();
    EXPECT_EQ(drag->viewController(), nullptr);
    // Returns before it records a progress, which is why lastProgress is still unset afterwards.
    drag->onPan();
    EXPECT_EQ(drag->lastProgress, std::nullopt);
    EXPECT_FALSE(drag->shouldIgnoreDragging());
    // Without a view there is no height to halve, so the answer is the full-size frame's top
    // alone.
    EXPECT_DOUBLE_EQ(drag->maxViewCenterY(), drag->fullSizedFrame.origin.y);
    bool completed = false;
    // A settle request without a controller is dropped together with its completion, so a caller
    // cannot count on being called back here.
    drag->updateTransitioning(DrellickTransitionState::half, [&](bool) { completed = true; });
    driver.settle();
    EXPECT_FALSE(completed);
    // Comparing the number of recorded animations before and after shows that the empty state
    // starts nothing either.
    const auto animations = scope.app().animations().records().size();
    drag->updateTransitioning(DrellickTransitionState::empty, {});
    EXPECT_EQ(scope.app().animations().records().size(), animations);
}

TEST(HalfSheetDelegateAlone, AsksTheSheetItWasMadeForOrElseThePresentedOne) {
    ui::testing::ApplicationScope scope;
    auto presenting = ui::make<ui::ViewController>();
    auto made = ui::make<SheetController>();
    made->initialHeight = 0.2;
    auto other = ui::make<SheetController>();
    other->initialHeight = 0.3;
    auto held = std::make_shared<DrellickTransitioningDelegate>(made, presenting);
    // Gives -1 when the delegate returns no presentation controller, a value that no real opening
    // height can equal.
    auto heightFor = [&](std::shared_ptr<ui::ViewController> presented) {
        auto presentation = std::dynamic_pointer_cast<DrellickModalPresentationController>(
            held->presentationController(std::move(presented), presenting, presenting));
        return presentation ? presentation->initialHeight() : -1.0;
    };
    // The sheet the delegate was made for wins over the one passed in: 0.2, not 0.3. Both lie
    // under the 0.5 cap, so the number tells which sheet was asked.
    EXPECT_EQ(heightFor(other), 0.2);
    // Drops the last strong reference, so the delegate now falls back to the controller passed to
    // it.
    made.reset();
    EXPECT_EQ(heightFor(other), 0.3);
    EXPECT_EQ(held->presentationController(ui::make<ui::ViewController>(), presenting, presenting), nullptr);
}

// With no presentation running there is no container to measure or to add the background to. The
// frame is then empty and the start of the transition leaves the background without a superview.
TEST(HalfSheetWithoutContainer, ReportsZeroFrameAndDoesNothing) {
    ui::testing::ApplicationScope scope;
    auto sheet = ui::make<SheetController>();
    auto controller = std::make_shared<DrellickModalPresentationController>(sheet, nullptr, 0.5, "label");
    EXPECT_EQ(controller->frameOfPresentedViewInContainerView(), ui::Rect{});
    controller->presentationTransitionWillBegin();
    EXPECT_EQ(controller->backgroundView()->superview(), nullptr);
}

// Drags: the driver's pan on the sheet's table, in points from the finger's start.
class HalfSheetDragTest : public HalfSheetTest {
protected:
    // The base set-up installs the root that present() needs, and the delegate exists only after
    // present(), so the order is fixed.
    void SetUp() override {
        HalfSheetTest::SetUp();
        present();
        drag = delegate->dismissInteractive();
    }
    ui::testing::Driver::Pan pan() { return driver.pan(*sheet->tableView, {100, 100}); }
    bool dismissed() { return root->presentedViewController() == nullptr; }

    std::shared_ptr<DrellickInteractiveTransitioning> drag;
    // Expected tops of the sheet in points: 168.8 at full and 422 at half.
    const double full = 844 * 0.2, half = 844 * 0.5;
};

// The sheet goes from 422 down to 722, then up 10 to 712. Position alone would class it as empty,
// since (722 - 168.8) / 844 is about 0.66, but the last velocity was upward and decides.
TEST_F(HalfSheetDragTest, ReleaseAfterUpwardMovementGoesFullWhereverTheSheetIs) {
    pan().move({0, 300}, {0, 50}).move({0, 290}, {0, -10}).end();
    driver.settle();
    EXPECT_DOUBLE_EQ(sheetTop(), full);
    EXPECT_FALSE(dismissed());
    EXPECT_EQ(sheet->updates.back(), DrellickPresentationSize::full);
}

// The mirror case: the sheet rises from 422 to 222 and slips back to 232, still well above half,
// yet the last velocity was downward and so it closes.
TEST_F(HalfSheetDragTest, ReleaseAfterDownwardMovementDismissesEvenAboveHalf) {
    pan().move({0, -200}, {0, -80}).move({0, -190}, {0, 10}).end();
    // Checked before settling, because the recogniser is switched off at the release itself and no
    // second drag can start while the sheet closes.
    EXPECT_FALSE(drag->panGestureRecognizer()->isEnabled());
    driver.settle();
    EXPECT_TRUE(dismissed());
}

// Unclamped, the centre would go from 844 to -1156. It stops at 168.8 + 422 = 590.8, which is
// exactly the full-size position. The pan is left unfinished so that no settling hides the clamp.
TEST_F(HalfSheetDragTest, DragUpStopsAtTheFullSizeCentre) {
    pan().move({0, -2000}, {0, -500});
    EXPECT_DOUBLE_EQ(sheet->view()->center().y, drag->maxViewCenterY());
    EXPECT_DOUBLE_EQ(sheetTop(), full);
    EXPECT_EQ(drag->swipeGestureDirection, DrellickSwipeGestureDirection::up);
}

TEST_F(HalfSheetDragTest, FullSheetStartsClosingWithoutMoving) {
    pan().move({0, -400}, {0, -100}).end();
    driver.settle();
    ASSERT_DOUBLE_EQ(sheetTop(), full);
    // Settling does not write currentState, which still holds closeToFull from the drag, so the
    // full state is set by hand.
    drag->currentState = DrellickTransitionState::full;
    auto second = pan();
    // From full, the first downward event changes only the state and leaves its 40 points in the
    // recogniser. The next event then reads all 80 and moves the sheet from 168.8 to 248.8.
    second.move({0, 40}, {0, 100});
    EXPECT_EQ(drag->currentState, DrellickTransitionState::closeToFull);
    EXPECT_DOUBLE_EQ(sheetTop(), full);
    second.move({0, 80}, {0, 100});
    EXPECT_DOUBLE_EQ(sheetTop(), full + 80);  // the first event's movement was not taken away
}

// Ignored events return before anything is stored, so position, state, direction and last progress
// all stay as they were before the pan.
TEST_F(HalfSheetDragTest, PansAreIgnoredWhileTheTableScrolls) {
    sheet->ignoreDrag = true;
    pan().move({0, -100}, {0, -10}).move({0, -200}, {0, -10});
    EXPECT_DOUBLE_EQ(sheetTop(), half);
    EXPECT_EQ(drag->currentState, DrellickTransitionState::half);
    EXPECT_EQ(drag->swipeGestureDirection, DrellickSwipeGestureDirection::unknown);
    EXPECT_EQ(drag->lastProgress, std::nullopt);
}

TEST_F(HalfSheetDragTest, DownwardReleaseCompletesItsCallerOnce) {
    int completions = 0;
    // The completion adds 1 for true and 100 for false, so a total of 1 proves a single call with
    // true. The move to half that runs beside the dismissal must not report to the caller as well.
    drag->updateTransitioning(drag->currentState, DrellickSwipeGestureDirection::down, sheet,
                              [&](bool finished) { completions += finished ? 1 : 100; });
    driver.settle();
    EXPECT_TRUE(dismissed());
    EXPECT_EQ(completions, 1);
}

// An unknown direction falls back to the stored state, here empty, which dismisses. Unlike a
// downward release, this path leaves the recogniser enabled.
TEST_F(HalfSheetDragTest, ReleaseWithoutADirectionSettlesByState) {
    drag->currentState = DrellickTransitionState::empty;
    drag->updateTransitioning(drag->currentState, DrellickSwipeGestureDirection::unknown, sheet, {});
    driver.settle();
    EXPECT_TRUE(dismissed());
    EXPECT_TRUE(drag->panGestureRecognizer()->isEnabled());
}

TEST_F(HalfSheetDragTest, SwipeDirectionFromProgress) {
    // No pan has run yet, so there is no last progress to compare with.
    EXPECT_EQ(drag->swipeGestureDirectionFor(0.5f), DrellickSwipeGestureDirection::unknown);
    // With a margin of 0.03 around 0.5, 0.54 counts as down and 0.46 as up, while 0.52 and 0.48
    // lie inside the margin and stay unknown.
    drag->lastProgress = 0.5f;
    EXPECT_EQ(drag->swipeGestureDirectionFor(0.54f), DrellickSwipeGestureDirection::down);
    EXPECT_EQ(drag->swipeGestureDirectionFor(0.52f), DrellickSwipeGestureDirection::unknown);
    EXPECT_EQ(drag->swipeGestureDirectionFor(0.48f), DrellickSwipeGestureDirection::unknown);
    EXPECT_EQ(drag->swipeGestureDirectionFor(0.46f), DrellickSwipeGestureDirection::up);
}

TEST_F(HalfSheetDragTest, AnimationToASizeIsOneSpring) {
    int completions = 0;
    drag->animate(0.4, sheet, 0.8, [&](bool finished) { completions += finished; });
    const auto& record = scope.app().animations().records().back();
    EXPECT_EQ(record.spring, (ui::Spring{0.6, 0.8}));
    // The combined bits of the two options that animate() passes, allowUserInteraction and
    // curveLinear.
    EXPECT_EQ(uint32_t(record.options), 0x30002u);
    // The view's frame holds the target as soon as the animation starts; only the completion has
    // to wait for settle().
    EXPECT_DOUBLE_EQ(sheetTop(), full);
    driver.settle();
    EXPECT_EQ(completions, 1);
}

// With a height of 0 the division has two outcomes. A top of 500 gives a positive number over 0,
// which is infinity and is clamped to 1; a top equal to the full-size top gives 0 / 0, which is
// NaN and is turned into 0.
TEST_F(HalfSheetDragTest, ZeroHeightViewGivesProgressZero) {
    sheet->view()->setFrame({{0, 500}, {390, 0}});
    drag->onPan();  // outside a gesture: only the progress is taken
    EXPECT_EQ(drag->lastProgress, 1.0f);
    sheet->view()->setFrame({{0, drag->fullSizedFrame.origin.y}, {390, 0}});
    drag->onPan();
    EXPECT_EQ(drag->lastProgress, 0.0f);
}

}  // namespace
}  // namespace drellick
