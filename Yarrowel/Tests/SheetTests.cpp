/*
 * Runs the more-actions sheet in a simulated application and checks its geometry, labels, picks,
 * scrolling and rotation, plus the animation and pinning helpers. The fixture fills one shared
 * host with rows, builds a sheet on it and, for most tests, presents it from the root controller
 * through the Drellick transition. Input then goes through the driver, and settle() lets
 * animations finish before an end state is read, so checks placed ahead of it see the state in
 * mid-transition.
 */
#include "Drellick/Presentation/DrellickModalPresentationController.h"
#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/AccessibilityElement.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/MoreActions/MoreActionsTableViewCell.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"
#include "Yarrowel/Tests/ActionFixtures.h"
#include "Yarrowel/Utilities/Animation.h"
#include "Yarrowel/Utilities/PinSubviewToEdges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace yarrowel {
namespace {

namespace ui = platform::ui;
using drellick::DrellickPresentationSize;
using ::testing::ElementsAre;

std::vector<ActionModel> rows(int count) {
    std::vector<ActionModel> made;
    for (int index = 0; index < count; ++index)
        made.push_back(action("r" + std::to_string(index), "Row " + std::to_string(index)));
    return made;
}

// Keeps every completion until the test answers it.
class DeferredImageProvider : public YarrowelImageProvider {
public:
    // The URL and the string are ignored, so requests are told apart only by their position in
    // pending.
    void image(const platform::foundation::URL&, const std::string&, Completion completion) override {
        pending.push_back(std::move(completion));
    }
    std::vector<Completion> pending;
};

// A sheet over a root controller in a 375 x 812 window whose bottom safe-area inset is 34.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override { scope.window()->setRootViewController(root); }

    // The host is shared by the whole test, so a second call also replaces the actions behind an
    // earlier sheet.
    std::shared_ptr<MoreActionsViewController> makeSheet(int count) {
        host->actions = rows(count);
        return ui::make<MoreActionsViewController>(host, host, appearance, images);
    }
    // Presents as the bar does.
    std::shared_ptr<MoreActionsViewController> present(int count) {
        auto sheet = makeSheet(count);
        sheet->setModalPresentationStyle(ui::ModalPresentationStyle::custom);
        // Kept in the fixture so that the delegate outlives this function whether or not the sheet
        // owns it.
        transitioning = std::make_shared<drellick::DrellickTransitioningDelegate>(sheet, root);
        sheet->setTransitioningDelegate(transitioning);
        root->present(sheet, true);
        driver.settle();
        return sheet;
    }
    // Null when the sheet has another kind of presentation controller; callers dereference the
    // result, so present() must come first.
    std::shared_ptr<drellick::DrellickModalPresentationController> presentation(MoreActionsViewController& sheet) {
        return std::dynamic_pointer_cast<drellick::DrellickModalPresentationController>(sheet.presentationController());
    }

    // Members are built in this order and destroyed in reverse, so the application scope exists
    // before the driver and controllers and outlives them.
    ui::testing::ApplicationScope scope{{375, 812}};
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<ActionHost> host = std::make_shared<ActionHost>();
    std::shared_ptr<FakeImageProvider> images = std::make_shared<FakeImageProvider>();
    std::shared_ptr<const YarrowelAppearance> appearance = configuration(images, nullptr)->appearance();
    std::shared_ptr<drellick::DrellickTransitioningDelegate> transitioning;
};

// Each row adds 48.5 points to a fixed 85, and the sum is a share of the 812-point window: 4 rows
// give 194 + 85 = 279. The bottom inset is the fifth of the window that a full sheet leaves free,
// 162.4, plus the safe-area 34, so 196.4 whatever the row count.
TEST_F(SheetTest, InitialRatioAndContentInset) {
    const struct {
        int count;
        double ratio;
    } cases[] = {{0, 85.0 / 812}, {4, 279.0 / 812}, {8, (8 * 48.5 + 85) / 812}};
    for (const auto& each : cases) {
        auto sheet = makeSheet(each.count);
        sheet->view();
        EXPECT_DOUBLE_EQ(sheet->halfSheetViewInitialHeight(), each.ratio) << each.count;
        EXPECT_DOUBLE_EQ(sheet->table()->contentInset.bottom, 812 - 0.8 * 812 + 34);
    }
    // Eight rows ask for 388 + 85 = 473 points, yet the top edge lands at 406, so the sheet opens
    // no higher than half the window.
    auto sheet = present(8);
    EXPECT_DOUBLE_EQ(sheet->view()->frame().origin.y, 406);
    EXPECT_EQ(sheet->table()->accessibility().identifier, "quorvane1:actionBarHalfSheet:tableView");
    EXPECT_EQ(sheet->table()->separatorInset, (ui::EdgeInsets{0, 12, 0, 0}));
    EXPECT_FALSE(sheet->table()->isScrollEnabled);
    EXPECT_EQ(sheet->header()->titleLabel()->text(), "Actions");
}

TEST_F(SheetTest, RowsShowTheirActionsAndIconsAfterADrain) {
    auto sheet = present(3);
    auto cell = std::dynamic_pointer_cast<MoreActionsTableViewCell>(sheet->table()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessibility().identifier, "quorvane1:actionBarHalfsheet:cell:Row 1");
    EXPECT_EQ(cell->accessibility().traits, ui::AccessibilityTraits::button);
    auto label = cell->label.lock();
    EXPECT_EQ(label->text(), "Row 1");
    EXPECT_EQ(label->textAlignment, ui::TextAlignment::left);
    EXPECT_EQ(label->font(), appearance->moreActionsTextFont);
    EXPECT_TRUE(cell->iconImageView.lock()->image());
    EXPECT_EQ(sheet->actionsPageSize, 3);
}

// A cell can be given another row while its image is still on the way; the late answer must then
// be dropped, or B would show A's icon.
TEST_F(SheetTest, IconOfAnEarlierRequestNeverReachesTheCell) {
    auto deferred = std::make_shared<DeferredImageProvider>();
    host->actions = {action("a", "A", std::nullopt, "https://host/a.png")};
    auto sheet = ui::make<MoreActionsViewController>(host, host, appearance, deferred);
    sheet->view();
    auto cell = std::dynamic_pointer_cast<MoreActionsTableViewCell>(sheet->table()->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_EQ(deferred->pending.size(), 1u);
    cell->configure("B", *appearance);  // the cell now shows another row
    deferred->pending[0](ui::ImageCodec::decode(solidPNG(4, ui::Color::white())));
    // Runs whatever the completion put on the main queue; without this the check could pass merely
    // because delivery was still waiting.
    platform::dispatch::MainQueue::drain();
    EXPECT_FALSE(cell->iconImageView.lock()->image());
}

// The host hears of the pick only after the sheet has gone: straight after the tap the dismissal
// is under way and picks is still empty.
TEST_F(SheetTest, PickIsReportedAfterTheDismissal) {
    auto sheet = present(4);
    driver.tap(*sheet->table()->cellForRow({0, 2}));
    EXPECT_TRUE(host->picks.empty());
    EXPECT_TRUE(sheet->isBeingDismissed());
    driver.settle();
    EXPECT_EQ(host->picks, std::vector<int>{2});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The first activation expands and the second closes. Size, scrolling and labels change at once,
// while the frame is checked at 812 * 0.2 = 162.4 after the animation.
TEST_F(SheetTest, HeaderActivationExpandsThenCloses) {
    auto sheet = present(4);
    EXPECT_EQ(sheet->header()->accessibility().label, "OPEN_FULL_ACTION_BUTTON_LABEL");
    EXPECT_TRUE(driver.activate(*sheet->header()));
    EXPECT_EQ(sheet->currentPresentationSize, DrellickPresentationSize::full);
    EXPECT_TRUE(sheet->table()->isScrollEnabled);
    EXPECT_EQ(sheet->header()->accessibility().label, "CLOSE_ACTION_BUTTON_LABEL");
    EXPECT_EQ(presentation(*sheet)->backgroundView()->accessibility().label, "SHOW_CLOSE_FULL_ACTION_BUTTON_LABEL");
    driver.settle();
    EXPECT_DOUBLE_EQ(sheet->view()->frame().origin.y, 812 * 0.2);
    driver.activate(*sheet->header());
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// With VoiceOver running the sheet opens at the full position with the full-size labels, yet its
// size still reads zero. The first header activation therefore leaves it up, and it takes a second
// one to close it.
TEST_F(SheetTest, VoiceOverOpensFullButReportsNoSizeUntilTheHeaderIsActivated) {
    scope.app().accessibility().setVoiceOverRunning(true);
    auto sheet = present(4);
    EXPECT_DOUBLE_EQ(sheet->view()->frame().origin.y, 812 * 0.2);
    EXPECT_EQ(sheet->header()->accessibility().label, "CLOSE_ACTION_BUTTON_LABEL");
    EXPECT_EQ(sheet->currentPresentationSize, DrellickPresentationSize::zero);
    EXPECT_EQ(presentation(*sheet)->backgroundView()->accessibility().label, "SHOW_CLOSE_FULL_ACTION_BUTTON_LABEL");
    driver.activate(*sheet->header());
    driver.settle();
    EXPECT_TRUE(root->presentedViewController());
    driver.activate(*sheet->header());
    driver.settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The target is the focused row 2 plus or minus the page size, held within the six rows: 2 + 5 = 7
// stops at 5, 2 - 5 = -3 stops at 0, and a page size of 0 stays on 2. Each scroll also expands the
// sheet and posts one notification that carries the target cell.
TEST_F(SheetTest, ThreeFingerScrollPagesThroughTheRows) {
    const struct {
        int64_t page;
        ui::AccessibilityScrollDirection direction;
        int target;
    } cases[] = {{5, ui::AccessibilityScrollDirection::down, 5},
                 {5, ui::AccessibilityScrollDirection::up, 0},
                 {0, ui::AccessibilityScrollDirection::down, 2}};
    for (const auto& each : cases) {
        auto sheet = present(6);
        sheet->actionsPageSize = each.page;
        auto cell = sheet->table()->cellForRow({0, 2});
        auto element = std::make_shared<ui::AccessibilityElement>(cell);
        scope.app().accessibility().setFocusedElement(element);
        // Counted after presenting and focusing, so that notifications from those steps are left
        // out.
        const size_t posted = scope.app().accessibility().posted().size();
        EXPECT_TRUE(driver.accessibilityScroll(each.direction));
        EXPECT_EQ(sheet->currentPresentationSize, DrellickPresentationSize::full);
        ASSERT_EQ(scope.app().accessibility().posted().size(), posted + 1);
        const auto& notification = scope.app().accessibility().posted().back();
        EXPECT_EQ(notification.kind, ui::AccessibilityNotification::layoutChanged);
        auto shown = std::get<std::weak_ptr<ui::View>>(notification.argument).lock();
        EXPECT_EQ(sheet->table()->indexPath(*std::dynamic_pointer_cast<ui::TableViewCell>(shown))->row, each.target);
        sheet->dismiss(false);
        driver.settle();
    }
}

// While the table is scrolled down the sheet ignores drags, leaving the gesture to the rows. Back
// at offset 0 the table stops scrolling and the sheet accepts drags again.
TEST_F(SheetTest, ScrollingTurnsItselfOffAtTheTop) {
    auto sheet = present(20);
    driver.activate(*sheet->header());
    driver.scroll(*sheet->table(), {0, 10});
    EXPECT_TRUE(sheet->shouldIgnoreDrag());
    driver.scroll(*sheet->table(), {0, 0});
    EXPECT_FALSE(sheet->shouldIgnoreDrag());
    EXPECT_FALSE(sheet->table()->isScrollEnabled);
    // Turned back on by hand because reaching the top has just switched it off.
    sheet->table()->isScrollEnabled = true;
    driver.scroll(*sheet->table(), {0, 30}, true);
    EXPECT_EQ(sheet->lastScrollOffset(), (ui::Point{0, 30}));
    EXPECT_FALSE(sheet->shouldIgnoreDrag());
}

// Presented without the custom style and the transitioning delegate, the sheet has no Drellick
// presentation to resize, so its size stays zero.
TEST_F(SheetTest, ExpandWithoutTheHalfSheetDelegateChangesNothing) {
    auto sheet = makeSheet(3);
    root->present(sheet, false);
    driver.settle();
    sheet->expandToFull();
    EXPECT_EQ(sheet->currentPresentationSize, DrellickPresentationSize::zero);
}

TEST_F(SheetTest, RotatesOnlyBeyondPhones) {
    auto sheet = makeSheet(1);
    EXPECT_FALSE(sheet->shouldAutorotate());
    EXPECT_EQ(sheet->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::portrait);
    scope.window()->setTraitCollection({.idiom = ui::Idiom::pad});
    // Joining the root's view puts the sheet under the window, whose traits now say pad.
    root->view()->addSubview(sheet->view());
    EXPECT_TRUE(sheet->shouldAutorotate());
    EXPECT_EQ(sheet->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::all);
}

TEST_F(SheetTest, SequencesRunStepAfterStep) {
    auto view = ui::make<ui::View>();
    animateSequence(*view, {});
    EXPECT_TRUE(scope.app().animations().records().empty());
    std::vector<std::string> log;
    // Both blocks copy name because they run after step has returned, while log outlives them and
    // is captured by reference. Damping, velocity and delay keep their defaults.
    auto step = [&](std::string name) {
        return Animation{[&log, name] { log.push_back(name + " runs"); }, 0.1,
                         [&log, name] { log.push_back(name + " done"); }};
    };
    animateSequence(*view, {step("a"), step("b"), step("c")});
    // The first animation block runs inside animateSequence itself; its completion waits until the
    // animation ends.
    EXPECT_THAT(log, ElementsAre("a runs"));
    driver.settle();
    EXPECT_THAT(log, ElementsAre("a runs", "a done", "b runs", "b done", "c runs", "c done"));
}

// The constraints are held by the outer view, and a constant of 0 makes each pair of edges
// coincide.
TEST_F(SheetTest, PinningMakesFourPlainEqualities) {
    auto outer = ui::make<ui::View>();
    auto inner = ui::make<ui::View>();
    outer->addSubview(inner);
    pinSubviewToEdges(*outer, *inner);
    ASSERT_EQ(outer->constraints().size(), 4u);
    for (const auto& constraint : outer->constraints()) {
        EXPECT_EQ(constraint->constant(), 0);
        EXPECT_EQ(constraint->relation(), ui::LayoutRelation::equal);
    }
    EXPECT_FALSE(inner->translatesAutoresizingMaskIntoConstraints());
}

}  // namespace
}  // namespace yarrowel
