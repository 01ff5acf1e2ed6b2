/*
 * Tests a drawer that slides in from the left over a dimming overlay: how its size is computed,
 * how the slide and overlay behave, what closes it and how it is laid out after a rotation. The
 * fixture puts a root controller in a test window, and open() presents the drawer through the
 * custom transitioning delegate. Tests then read recorded animations and view state, some straight
 * after a call while the transition is running, others once settle() has let it finish. That order
 * matters, because several expectations hold on one side of settle() and not on the other.
 */
#include "Platform/UI/Application.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerAnimationController.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerModalPresentationController.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerTransitioningDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace wendrith {
namespace {

namespace ui = platform::ui;
using Orientation = ui::DeviceOrientation;

constexpr ui::TraitCollection kRegular{ui::SizeClass::regular, ui::SizeClass::regular, ui::Idiom::pad};
constexpr ui::TraitCollection kCompact{ui::SizeClass::compact, ui::SizeClass::regular, ui::Idiom::phone};

// Widths are fractions of the parent width. With both size classes regular, the two portrait
// orientations expect 0.39 (1024 * 0.39 = 399.36) and the other five, face up, face down and
// unknown included, expect 0.29 (1366 * 0.29 = 396.14). With a compact or unspecified size class
// the ratio is 0.85 in portrait and landscape alike (390 * 0.85 = 331.5).
TEST(DrawerSize, WidthFollowsSizeClassesAndOrientation) {
    const struct {
        ui::TraitCollection traits;
        Orientation orientation;
        ui::Size parent;
        double width;
    } cases[] = {
        {kRegular, Orientation::portrait, {1024, 1366}, 399.36},
        {kRegular, Orientation::portraitUpsideDown, {1024, 1366}, 399.36},
        {kRegular, Orientation::landscapeLeft, {1366, 1024}, 396.14},
        {kRegular, Orientation::landscapeRight, {1366, 1024}, 396.14},
        {kRegular, Orientation::faceUp, {1366, 1024}, 396.14},
        {kRegular, Orientation::faceDown, {1366, 1024}, 396.14},
        {kRegular, Orientation::unknown, {1366, 1024}, 396.14},
        {kCompact, Orientation::portrait, {390, 844}, 331.5},
        {kCompact, Orientation::landscapeLeft, {390, 844}, 331.5},
        {{ui::SizeClass::regular, ui::SizeClass::compact}, Orientation::portrait, {390, 844}, 331.5},
        {{ui::SizeClass::unspecified, ui::SizeClass::regular}, Orientation::portrait, {390, 844}, 331.5},
    };
    for (const auto& each : cases) {
        const ui::Size size = drawerSize(each.traits, each.orientation, each.parent);
        // EXPECT_DOUBLE_EQ tolerates the last-digit rounding of a width times a ratio. The height
        // is the parent's own, so it is compared exactly.
        EXPECT_DOUBLE_EQ(size.width, each.width) << int(each.orientation) << " " << each.parent.width;
        EXPECT_EQ(size.height, each.parent.height);
    }
}

// A screen presenting a plain drawer controller the way the per-tab navigation controller does.
class DrawerTest : public ::testing::Test {
public:
    // TEST_F default-constructs the fixture, so both parameters need defaults. TabletDrawerTest
    // passes its own values.
    explicit DrawerTest(ui::Size window = {390, 844}, ui::TraitCollection traits = kCompact)
        : scope(window, traits) {}

    void SetUp() override { scope.window()->setRootViewController(root); }

    // Style and delegate are set before present(), which starts the transition that uses them.
    // Each call builds a delegate for the current drawer, so a test that replaces drawer has to
    // call open() again. On return the transition is still running.
    void open() {
        drawer->setModalPresentationStyle(ui::ModalPresentationStyle::custom);
        delegate = std::make_shared<OfflineDrawerTransitioningDelegate>(drawer, root);
        drawer->setTransitioningDelegate(delegate);
        root->present(drawer, true);
    }
    // Gives null when the drawer has no presentation controller or one of another type, so a test
    // can assert on the result to prove that the delegate supplied it.
    std::shared_ptr<OfflineDrawerModalPresentationController> presentation() {
        return std::dynamic_pointer_cast<OfflineDrawerModalPresentationController>(drawer->presentationController());
    }
    // Searches afresh on each call. A test that inspects the overlay after closing the drawer
    // keeps the pointer from before.
    std::shared_ptr<ui::View> overlay() { return driver.find("closeProfileMenu"); }
    // Needs at least one recorded animation, since back() on an empty container is undefined.
    const ui::AnimationRecord& lastAnimation() { return scope.app().animations().records().back(); }

    // The driver is built from scope, so scope must be declared first. Members are destroyed in
    // reverse, which lets the controllers go before the application scope.
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<ui::ViewController> drawer = ui::make<ui::ViewController>();
    std::shared_ptr<OfflineDrawerTransitioningDelegate> delegate;
};

TEST_F(DrawerTest, SlidesInFromTheLeftOverAFadingOverlay) {
    open();
    ASSERT_TRUE(presentation());

    const auto& slide = lastAnimation();
    EXPECT_EQ(slide.duration, ui::Seconds{0.2});
    EXPECT_EQ(slide.options, ui::AnimationOptions::curveEaseIn);
    ASSERT_EQ(slide.changes.size(), 1u);
    // The slide starts one full drawer width to the left, 390 * 0.85 = 331.5, so the drawer's
    // right edge sits on the window's left edge.
    EXPECT_EQ(slide.changes[0].from, ui::AnimatedValue{ui::Rect({-331.5, 0}, {331.5, 844})});
    EXPECT_EQ(slide.changes[0].to, ui::AnimatedValue{ui::Rect({0, 0}, {331.5, 844})});

    auto dim = overlay();
    auto container = presentation()->containerView();
    EXPECT_EQ(container->subviews().front(), dim);  // behind the drawer
    EXPECT_EQ(dim->frame(), container->bounds());
    // Alpha already reads its final 0.5 before settle(), because the view takes the target value
    // when the animation starts.
    EXPECT_DOUBLE_EQ(dim->alpha(), 0.5);
    EXPECT_EQ(dim->backgroundColor(), ui::Color(0, 0, 0, 1));
    EXPECT_TRUE(drawer->isBeingPresented());

    driver.settle();
    EXPECT_FALSE(drawer->isBeingPresented());
    EXPECT_EQ(root->presentedViewController(), drawer);
    EXPECT_EQ(drawer->view()->frame(), ui::Rect({0, 0}, {331.5, 844}));
}

TEST_F(DrawerTest, OverlayIsAnAccessibleCloseButton) {
    open();
    const auto& accessibility = overlay()->accessibility();
    EXPECT_TRUE(accessibility.isElement);
    EXPECT_EQ(accessibility.traits, ui::AccessibilityTraits::button);
    EXPECT_EQ(accessibility.label, "CLOSE_PROFILE_MENU_BUTTON_LABEL");  // no string table: the key
}

TEST_F(DrawerTest, ClosesByTapLeftSwipeAndEscapeNeverByARightSwipe) {
    using Swipe = ui::SwipeGestureRecognizer;
    // Each action receives the running fixture, so it works on the drawer and overlay of its own
    // case. The escape and activate actions also require that the view reports the event as
    // handled.
    const struct {
        std::string name;
        std::function<void(DrawerTest&)> act;
        bool closes;
    } cases[] = {
        {"tap on the overlay", [](DrawerTest& t) { t.driver.tap(*t.overlay()); }, true},
        {"left swipe on the overlay", [](DrawerTest& t) { t.driver.swipe(*t.overlay(), Swipe::left); }, true},
        {"left swipe on the drawer", [](DrawerTest& t) { t.driver.swipe(*t.drawer->view(), Swipe::left); }, true},
        {"escape on the overlay", [](DrawerTest& t) { EXPECT_TRUE(t.driver.escape(*t.overlay())); }, true},
        {"activate on the overlay", [](DrawerTest& t) { EXPECT_TRUE(t.driver.activate(*t.overlay())); }, true},
        {"right swipe on the overlay", [](DrawerTest& t) { t.driver.swipe(*t.overlay(), Swipe::right); }, false},
        {"right swipe on the drawer", [](DrawerTest& t) { t.driver.swipe(*t.drawer->view(), Swipe::right); }, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets a fresh drawer under the same root, so no presentation state carries over
        // from the case before.
        drawer = ui::make<ui::ViewController>();
        open();
        driver.settle();
        auto dim = overlay();
        // Counted after the opening slide has settled, so a right swipe that starts an animation
        // shows up as a higher number.
        const size_t animationsBefore = scope.app().animations().records().size();

        each.act(*this);
        if (!each.closes) {
            driver.settle();
            EXPECT_EQ(root->presentedViewController(), drawer);
            EXPECT_EQ(scope.app().animations().records().size(), animationsBefore);
            // The drawer is still up in this branch. It is removed without animation so that the
            // next open() finds nothing presented on root.
            root->dismiss(false);
            driver.settle();
            continue;
        }
        EXPECT_DOUBLE_EQ(dim->alpha(), 0);
        const auto& slide = lastAnimation();
        EXPECT_EQ(slide.options, ui::AnimationOptions::curveEaseOut);
        ASSERT_EQ(slide.changes.size(), 1u);
        EXPECT_EQ(slide.changes[0].from, ui::AnimatedValue{ui::Rect({0, 0}, {331.5, 844})});
        // The closing target has an empty size as well as the shifted origin, so it is not the
        // mirror image of the opening slide, which keeps 331.5 by 844 throughout.
        EXPECT_EQ(slide.changes[0].to, ui::AnimatedValue{ui::Rect({-331.5, 0}, {0, 0})});
        driver.settle();
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST(DrawerOverlay, WithoutDelegateActivationStillAnswersTrue) {
    ui::testing::ApplicationScope scope;
    auto overlay = ui::make<OfflineDrawerOverlayView>();
    overlay->selectOverlay();
    EXPECT_TRUE(overlay->accessibilityActivate());
    EXPECT_TRUE(overlay->accessibilityPerformEscape());
}

class TabletDrawerTest : public DrawerTest {
protected:
    TabletDrawerTest() : DrawerTest({1024, 1366}, kRegular) {}
};

// Both the device orientation and the container size feed the width, so the test changes both
// before asking for layout. Landscape gives 1366 * 0.29 = 396.14, while the portrait ratio on the
// new width would give 532.74.
TEST_F(TabletDrawerTest, LayoutAfterRotationReappliesTheDrawerFrame) {
    scope.app().currentDevice().orientation = Orientation::portrait;
    open();
    driver.settle();
    EXPECT_DOUBLE_EQ(drawer->view()->frame().size.width, 399.36);

    scope.app().currentDevice().orientation = Orientation::landscapeLeft;
    scope.window()->transitionToSize({1366, 1024});
    presentation()->containerViewWillLayoutSubviews();
    EXPECT_EQ(drawer->view()->frame().origin, (ui::Point{0, 0}));
    EXPECT_DOUBLE_EQ(drawer->view()->frame().size.width, 396.14);
    EXPECT_EQ(drawer->view()->frame().size.height, 1024);
    EXPECT_EQ(overlay()->frame(), presentation()->containerView()->bounds());
}

}  // namespace
}  // namespace wendrith
