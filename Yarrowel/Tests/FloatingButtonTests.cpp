/*
 * Checks the floating button that opens the same kind of action sheet as the bar. The fixture adds
 * the button to a root controller's view and supplies a provider that presents from that
 * controller, but leaves the source and delegate unset, so each test that needs the sheet assigns
 * them first. Taps run through the driver, and presenting and dismissing must settle before their
 * results are inspected. The remaining tests cover the look, the pressed state and the switch
 * between the wide and the shrunken form.
 */
#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/FloatingButton/FloatingMoreActionButton.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"
#include "Yarrowel/Tests/ActionFixtures.h"

#include <gtest/gtest.h>

namespace yarrowel {
namespace {

namespace ui = platform::ui;

// Presents from the root controller it is given.
class RootPresenter : public FakePresenterProvider {
public:
    // `controller` is weak, so the provider never keeps the root controller alive and returns null
    // once it is gone; the lifetime test below depends on this.
    std::shared_ptr<ui::ViewController> presentingController(ui::View&) override { return controller.lock(); }
};

class FloatingButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(root);
        root->view()->addSubview(button);
        presenters->controller = root;
    }

    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<ActionHost> host = std::make_shared<ActionHost>(std::vector<ActionModel>{action("a", "A")});
    std::shared_ptr<RootPresenter> presenters = std::make_shared<RootPresenter>();
    std::shared_ptr<FloatingMoreActionButton> button = ui::make<FloatingMoreActionButton>(
        ui::Rect{{20, 700}, {116, 45}}, *configuration(std::make_shared<FakeImageProvider>(), presenters));
};

TEST_F(FloatingButtonTest, LooksLikeAPillWithAShadow) {
    EXPECT_EQ(button->title(ui::ControlState::normal), "Actions");
    // Half of the 45-point height, which makes both ends full semicircles.
    EXPECT_EQ(button->layer().cornerRadius(), 22.5);
    EXPECT_EQ(button->layer().shadowOpacity(), 0.1);
    EXPECT_EQ(button->layer().shadowOffset(), (ui::Size{0, 2}));
    EXPECT_EQ(button->layer().shadowRadius(), 6);
    EXPECT_EQ(button->titleColor(ui::ControlState::normal), ui::Color::rgb255(0x01, 0x76, 0xD3));
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::system(ui::Font::labelFontSize));  // no such font registered
    // The two width constraints stand for the two forms of the button, and a new button starts in
    // the wide one.
    EXPECT_TRUE(button->extendedWidthConstraint()->isActive());
    EXPECT_FALSE(button->shrunkenWidthConstraint()->isActive());
    ASSERT_TRUE(button->image(ui::ControlState::normal));
    EXPECT_EQ(button->image(ui::ControlState::normal)->name(), "more");
}

// The background follows the highlighted state in both directions, so releasing brings the white
// back.
TEST_F(FloatingButtonTest, PressShowsTheDarkerBackground) {
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundColor(), ui::Color::rgb255(0xEC, 0xEB, 0xEA));
    button->setHighlighted(false);
    EXPECT_EQ(button->backgroundColor(), ui::Color::white());
}

TEST_F(FloatingButtonTest, TapOpensTheSheetOnlyWithSourceAndDelegate) {
    // With neither source nor delegate set, the tap is ignored and nothing is presented.
    driver.tap(*button);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    button->dataSource = host;
    button->delegate = host;
    driver.tap(*button);
    driver.settle();
    // Held until the end, so that the delegate made for the second sheet cannot reuse its address
    // and seem to be the same object.
    auto first = button->halfSheetTransitioningDelegate();
    EXPECT_TRUE(std::dynamic_pointer_cast<MoreActionsViewController>(root->presentedViewController()));
    root->dismiss(false);
    driver.settle();
    driver.tap(*button);
    EXPECT_NE(button->halfSheetTransitioningDelegate(), first);
}

// The button owns the delegate and the presenter's view owns the button, so a strong reference
// back to the presenter would form a cycle that is never freed. The test keeps only weak pointers
// to sheet and presenter and checks that both expire.
TEST_F(FloatingButtonTest, TheKeptDelegateHoldsNeitherThePresenterNorTheSheet) {
    button->dataSource = host;
    button->delegate = host;
    driver.tap(*button);
    driver.settle();
    std::weak_ptr<ui::ViewController> sheet = root->presentedViewController();
    ASSERT_TRUE(sheet.lock());
    auto kept = button->halfSheetTransitioningDelegate();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->presenting(), root);
    root->dismiss(false);
    driver.settle();
    EXPECT_TRUE(sheet.expired());
    std::weak_ptr<ui::ViewController> presenter = root;
    // The window owns its root controller as well, so it is given another one before the fixture's
    // reference is dropped.
    scope.window()->setRootViewController(ui::make<ui::ViewController>());
    driver.settle();  // the old root's appearance end lets it go
    root.reset();
    EXPECT_TRUE(presenter.expired());  // its view holds the button, which holds the delegate
    EXPECT_EQ(kept->presenting(), nullptr);
}

TEST_F(FloatingButtonTest, DefaultPresenterIsInNoWindowSoThePresentationIsRefused) {
    auto plain = ui::make<FloatingMoreActionButton>(
        ui::Rect{}, *configuration(std::make_shared<FakeImageProvider>(), std::make_shared<FakePresenterProvider>()));
    plain->dataSource = host;
    plain->delegate = host;
    // Called directly, since this button was never added to a window and could not be tapped. The
    // application records the refused presentation together with its reason, which the test reads
    // back.
    plain->showMoreActionsHalfSheet();
    ASSERT_EQ(scope.app().refusedPresentations().size(), 1u);
    EXPECT_EQ(scope.app().refusedPresentations()[0].reason, "not in a window");
}

// The two calls overlap on purpose: nothing settles in between, so work left over from the
// collapse must not undo the later expansion.
TEST_F(FloatingButtonTest, CollapseThenExpandEndsExpanded) {
    button->hideTitle(*root->view());
    // The constraint and the insets change within the call itself, before any animation has been
    // settled.
    EXPECT_TRUE(button->shrunkenWidthConstraint()->isActive());
    EXPECT_EQ(button->contentEdgeInsets, (ui::EdgeInsets{12, 14.5, 12, 14.5}));
    button->showTitle(*root->view());
    driver.settle();
    EXPECT_TRUE(button->extendedWidthConstraint()->isActive());
    EXPECT_FALSE(button->shrunkenWidthConstraint()->isActive());
    // Full opacity after settling shows that the fading out begun by hideTitle() did not win over
    // the later call.
    EXPECT_EQ(button->titleLabel()->alpha(), 1);
    EXPECT_EQ(button->contentEdgeInsets, (ui::EdgeInsets{12, 16, 12, 24}));
}

}  // namespace
}  // namespace yarrowel
