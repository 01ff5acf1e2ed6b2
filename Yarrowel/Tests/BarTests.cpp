/*
 * Checks an action bar and its entries against fake data, image and presenter providers. The
 * fixture places the bar under a root controller's view; show() replaces the host's actions,
 * reloads the bar and settles the driver, after which a test reads widths and flags or sends taps.
 * Picks collect in the host, while a tap on the More entry presents a sheet from the root
 * controller. The entry tests mostly build views directly and drain the main queue themselves,
 * because icons and some looks are applied on later turns. Expectations before a drain therefore
 * describe a different state from those after it.
 */
#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"
#include "Yarrowel/Tests/ActionFixtures.h"

#include <gtest/gtest.h>

namespace yarrowel {
namespace {

namespace ui = platform::ui;
using platform::dispatch::MainQueue;

std::vector<ActionModel> actions(int count) {
    std::vector<ActionModel> made;
    for (int index = 0; index < count; ++index)
        made.push_back(action("a" + std::to_string(index), "Action " + std::to_string(index)));
    return made;
}

// A bar in the window of a root controller, 400 points wide, fed by `host`.
class BarTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(root);
        root->view()->addSubview(bar);
        presenters->controller = root;
        bar->dataSource = host;
        bar->delegate = host;
    }
    // Sets the actions before reloading, since the reload is what turns them into entries;
    // settling then lets layout and queued work finish, so frames can be read straight after the
    // call.
    void show(int count) {
        host->actions = actions(count);
        bar->reload();
        driver.settle();
    }
    std::shared_ptr<NativeActionView> entry(size_t index) { return bar->getActionViews().at(index); }

    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root = ui::make<ui::ViewController>();
    std::shared_ptr<ActionHost> host = std::make_shared<ActionHost>();
    std::shared_ptr<FakeImageProvider> images = std::make_shared<FakeImageProvider>();
    std::shared_ptr<FakePresenterProvider> presenters = std::make_shared<FakePresenterProvider>();
    std::shared_ptr<NativeActionBarView> bar = makeBar(*configuration(images, presenters));
};

// An entry is made for every action, but the 400 points are shared among the visible slots only.
// Five actions in compact width give four slots of 400 / 4 = 100 points, with the More entry at
// index 3 and a fifth entry beyond the slots.
TEST_F(BarTest, WidthsMoreEntryAndAccessibilityAcrossCountsAndSizeClasses) {
    const struct {
        int count;
        ui::SizeClass sizeClass;
        std::optional<int> more;
        double slots;
    } cases[] = {
        {4, ui::SizeClass::compact, std::nullopt, 4},
        {5, ui::SizeClass::compact, 3, 4},
        {7, ui::SizeClass::regular, 5, 6},
        {6, ui::SizeClass::regular, std::nullopt, 6},
        {3, ui::SizeClass::unspecified, std::nullopt, 3},
    };
    for (const auto& each : cases) {
        scope.window()->setTraitCollection({.horizontal = each.sizeClass});
        show(each.count);
        SCOPED_TRACE(each.count);
        ASSERT_EQ(int(bar->getActionViews().size()), each.count);
        EXPECT_EQ(bar->moreActionIndex(), each.more);
        EXPECT_EQ(bar->visibleActionSlots(), each.slots);
        for (int index = 0; index < each.count; ++index) {
            EXPECT_DOUBLE_EQ(entry(index)->frame().size.width, 400 / each.slots);
            // An empty `more` compares unequal to every index, so rows without a More entry expect
            // only ordinary entries.
            EXPECT_EQ(entry(index)->isMore(), each.more == index);
            // Entries past the last slot still exist as views, so they have to be taken out of
            // accessibility explicitly.
            EXPECT_EQ(entry(index)->coverButton()->accessibility().isElement, index < each.slots);
            const std::string identifier =
                each.more == index ? "quorvane1:actionBar:More" : "quorvane1:actionBar:Action " + std::to_string(index);
            EXPECT_EQ(entry(index)->accessibility().identifier, identifier);
        }
    }
    EXPECT_EQ(bar->accessibility().identifier, "quorvane1:actionBar");
}

// No data source and a source with zero actions are different cases: the first keeps the full
// height of 73, the second shrinks the bar to a third of a point, which is one pixel at scale 3.
TEST_F(BarTest, HeightFollowsTheNumberOfActions) {
    bar->dataSource.reset();
    EXPECT_EQ(bar->intrinsicContentSize().height, 73);
    bar->dataSource = host;
    show(0);
    EXPECT_TRUE(bar->getActionViews().empty());
    EXPECT_DOUBLE_EQ(bar->intrinsicContentSize().height, 1.0 / 3);
    show(2);
    EXPECT_EQ(bar->intrinsicContentSize().height, 73);
}

TEST_F(BarTest, ReloadReplacesTheEntries) {
    show(6);
    // Holding the old entry keeps it alive after the reload, so the test can see that it left its
    // superview.
    auto oldMore = entry(3);
    show(2);
    ASSERT_EQ(bar->getActionViews().size(), 2u);
    EXPECT_EQ(oldMore->superview(), nullptr);
    // The widths are worked out anew for the new count: 400 / 2 = 200.
    EXPECT_DOUBLE_EQ(entry(1)->frame().size.width, 200);
    EXPECT_FALSE(entry(0)->isMore() || entry(1)->isMore());
    EXPECT_EQ(bar->containerView()->frame().size.width, 400);
}

TEST_F(BarTest, TapsReportIndexesOrOpenTheSheet) {
    show(5);
    driver.tap(*entry(1)->coverButton());
    EXPECT_EQ(host->picks, std::vector<int>{1});
    driver.tap(*entry(3)->coverButton());
    // The list is unchanged because the More entry opens the sheet instead of reporting its own
    // index 3.
    EXPECT_EQ(host->picks, std::vector<int>{1});
    EXPECT_TRUE(std::dynamic_pointer_cast<MoreActionsViewController>(root->presentedViewController()));
    EXPECT_EQ(presenters->asked, 1);
    EXPECT_TRUE(bar->halfSheetTransitioningDelegate());
}

TEST_F(BarTest, TapsWithoutDelegateAndStaleEntriesAreDropped) {
    show(5);
    auto stale = entry(1);
    show(5);
    // The replaced entry is called directly, as it can no longer be tapped on screen. Its index 1
    // would also be valid among the new five entries, so a range check alone would not stop this
    // pick.
    stale->didSelect();
    EXPECT_TRUE(host->picks.empty());
    bar->delegate.reset();
    driver.tap(*entry(0)->coverButton());
    // Entry 3 is the More entry: without a delegate it opens no sheet, although the data source is
    // still set.
    driver.tap(*entry(3)->coverButton());
    EXPECT_TRUE(host->picks.empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(BarTest, SheetOpensWithExplicitSourceAndKeepsOnlyTheLastDelegate) {
    auto other = std::make_shared<ActionHost>(actions(3));
    // With the bar's own source and delegate cleared, only the arguments can feed the sheet.
    bar->dataSource.reset();
    bar->delegate.reset();
    bar->showMoreActionsHalfSheet(other, other);
    driver.settle();
    auto first = bar->halfSheetTransitioningDelegate();
    ASSERT_TRUE(first);
    // The first sheet has to be gone before the root controller can present the second.
    root->dismiss(false);
    driver.settle();
    bar->showMoreActionsHalfSheet(other, other);
    // `first` still owns the earlier delegate, so the new one cannot land on the same address and
    // compare equal by chance.
    EXPECT_NE(bar->halfSheetTransitioningDelegate(), first);
    EXPECT_TRUE(root->presentedViewController());
}

TEST_F(BarTest, TheKeptDelegateHoldsNeitherThePresenterNorTheSheet) {
    show(5);
    driver.tap(*entry(3)->coverButton());
    driver.settle();
    // A weak pointer, because a shared one held by the test would itself keep the sheet alive and
    // defeat the expiry check below.
    std::weak_ptr<ui::ViewController> sheet = root->presentedViewController();
    ASSERT_TRUE(sheet.lock());
    auto kept = bar->halfSheetTransitioningDelegate();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->presenting(), root);
    EXPECT_EQ(kept->presented(), sheet.lock());
    root->dismiss(false);
    driver.settle();
    EXPECT_TRUE(sheet.expired());
    EXPECT_EQ(kept->presented(), nullptr);
    std::weak_ptr<ui::ViewController> presenter = root;
    scope.window()->setRootViewController(ui::make<ui::ViewController>());
    driver.settle();  // the old root's appearance end lets it go
    // This drops the fixture's own reference. The provider's `controller` is weak and does not
    // count, so any owner still left would have to be the delegate or something it holds.
    root.reset();
    EXPECT_TRUE(presenter.expired());  // its view holds the bar, which holds the delegate
    // The fixture owns the bar, so bar and delegate outlive the presenter, and the delegate must
    // then answer null for it.
    EXPECT_EQ(bar->halfSheetTransitioningDelegate(), kept);
    EXPECT_EQ(kept->presenting(), nullptr);
}

TEST_F(BarTest, BottomBorderOnlyWhenAsked) {
    EXPECT_EQ(bar->bottomBorder()->superview(), bar);
    EXPECT_EQ(bar->bottomBorder()->tag, 111);
    bool onePixel = false;
    for (const auto& constraint : bar->bottomBorder()->constraints()) {
        // The results are or-ed together, so one height constraint of exactly a third of a point
        // is enough, whatever other constraints the border has.
        onePixel |= constraint->firstAttribute() == ui::LayoutAttribute::height && constraint->constant() == 1.0 / 3;
    }
    EXPECT_TRUE(onePixel);
    // The trailing false asks for a bar without the border; the border view still exists but is
    // never put into the bar.
    auto plain = makeBar(*configuration(images, presenters, false));
    EXPECT_EQ(plain->bottomBorder()->superview(), nullptr);
}

TEST_F(BarTest, IndexForFrameAndGuards) {
    show(4);
    // Four entries are 100 points wide each, and the frame spans 210 to 230, which lies inside the
    // third slot, 200 to 300.
    EXPECT_EQ(bar->indexForFrame({{210, 0}, {20, 10}}), 2);
    // A bar without width has slots without width, so no position can be turned into an index and
    // the result is empty.
    bar->setFrame({{0, 0}, {0, 73}});
    EXPECT_EQ(bar->indexForFrame({{210, 0}, {20, 10}}), std::nullopt);
}

TEST_F(BarTest, MoreIndexBeyondTheEntriesIsSkipped) {
    class Disagreeing : public ActionHost {
    public:
        using ActionHost::ActionHost;
        // The count claims six while the list holds two actions. Entries follow the list and the
        // More index follows the count, giving index 3 when the last entry is at 1; the reload
        // must not reach for that entry.
        int numberOfActions() override { return 6; }
    };
    auto disagreeing = std::make_shared<Disagreeing>(actions(2));
    bar->dataSource = disagreeing;
    bar->reload();
    driver.settle();
    EXPECT_EQ(bar->getActionViews().size(), 2u);
    EXPECT_EQ(bar->moreActionIndex(), 3);
}

// The callback is tied to layout passes and not to an actual change of height: nothing changes
// between the two calls, yet both are counted.
TEST_F(BarTest, OnboardingDelegateHearsOfEveryLayoutPass) {
    struct Onboarding : NativeActionBarOnboardingDelegate {
        int passes = 0;
        void nativeActionBarHeightHasChanged() override { ++passes; }
    };
    auto onboarding = std::make_shared<Onboarding>();
    bar->onboardingDelegate = onboarding;
    bar->layoutIfNeeded();
    bar->layoutIfNeeded();
    EXPECT_EQ(onboarding->passes, 2);
}

// Entries.
class EntryTest : public BarTest {};

// A new entry starts with its title in the plain text colour and no icon. The image pair is stored
// on a later main-queue turn, and the refresh that follows sets both the icon and the final title
// colour.
TEST_F(EntryTest, TitleColourAndIconArriveOnLaterTurns) {
    auto view = ui::make<NativeActionView>(action("a", "Call", std::nullopt, std::nullopt, "#00FF00"),
                                           bar->appearance(), images);
    EXPECT_EQ(view->label()->textColor(), bar->appearance()->actionTextColor);
    EXPECT_EQ(view->label()->text(), "Call");
    EXPECT_FALSE(view->imageView()->image());
    MainQueue::drain();
    EXPECT_EQ(view->label()->textColor(), bar->appearance()->moreActionsTextColor);
    ASSERT_TRUE(view->imageView()->image());
    EXPECT_TRUE(view->imageView()->image()->isSameObject(view->barImage()->normal));
}

TEST_F(EntryTest, IconFromAnotherThreadIsStoredOnTheMainQueue) {
    images->fromAnotherThread = true;
    images->answer = ui::ImageCodec::decode(solidPNG(8, ui::Color::white()));
    auto view =
        ui::make<NativeActionView>(action("a", "Call", std::nullopt, "https://host/a.png"), bar->appearance(), images);
    // Even when the provider has answered on its own thread, the view's state changes only once
    // the main queue runs.
    EXPECT_FALSE(view->barImage());
    MainQueue::drain();
    EXPECT_TRUE(view->barImage());
    EXPECT_TRUE(view->imageView()->image());
}

TEST_F(EntryTest, MoreLookStaysWhenTheIconArrivesLater) {
    images->answer = ui::ImageCodec::decode(solidPNG(8, ui::Color::white()));
    auto view =
        ui::make<NativeActionView>(action("a", "Call", std::nullopt, "https://host/a.png"), bar->appearance(), images);
    // The flag is set while the icon is still pending. The arriving pair is stored but must not
    // replace the More image, title or identifier.
    view->setMore(true);
    MainQueue::drain();
    EXPECT_EQ(view->actionLabel(), "MORE_TITLE");
    EXPECT_EQ(view->accessibility().identifier, "quorvane1:actionBar:More");
    EXPECT_EQ(view->coverButton()->accessibility().label, "MORE_TITLE");
    ASSERT_TRUE(view->imageView()->image());
    EXPECT_FALSE(view->imageView()->image()->isSameObject(view->barImage()->normal));
}

// Only the latest requested look may win. The inverted look applies to the title at once, whereas
// the refresh for the normal look waits in the queue, where a later invert() has to cancel it.
TEST_F(EntryTest, InvertSupersedesEarlierRefreshesOnly) {
    auto view = ui::make<NativeActionView>(action("a", "Call"), bar->appearance(), images);
    view->invert();  // before the icons are stored
    EXPECT_FALSE(view->imageView()->image());
    EXPECT_EQ(view->label()->textColor(), ui::Color::white());
    MainQueue::drain();
    EXPECT_EQ(view->label()->textColor(), bar->appearance()->moreActionsTextColor);  // the icons arrived after
    view->normal();
    // Called while the refresh from normal() is still queued; without the cancelling, the drain
    // would turn the title back.
    view->invert();
    MainQueue::drain();
    EXPECT_EQ(view->label()->textColor(), ui::Color::white());
    EXPECT_TRUE(view->imageView()->image()->isSameObject(view->barImage()->inverted));
    view->normal();
    MainQueue::drain();
    EXPECT_TRUE(view->imageView()->image()->isSameObject(view->barImage()->normal));
}

// Pressing dims the entry and either kind of release restores it, but only a release inside the
// button reports a pick.
TEST_F(EntryTest, PressFeedbackAndPick) {
    show(2);
    auto view = entry(0);
    auto button = view->coverButton();
    button->sendActions(ui::ControlEvents::touchDown);
    EXPECT_EQ(view->label()->alpha(), 0.5);
    EXPECT_EQ(view->imageView()->alpha(), 0.5);
    button->sendActions(ui::ControlEvents::touchUpOutside);
    EXPECT_EQ(view->label()->alpha(), 1);
    EXPECT_TRUE(host->picks.empty());
    // In compact form the icon is hidden, so neither the dimming to 0.5 nor the restoring to 1 may
    // touch its alpha of 0.
    view->setCompact(true);
    button->sendActions(ui::ControlEvents::touchDown);
    EXPECT_EQ(view->label()->alpha(), 0.5);
    EXPECT_EQ(view->imageView()->alpha(), 0);
    button->sendActions(ui::ControlEvents::touchUpInside);
    EXPECT_EQ(view->label()->alpha(), 1);
    EXPECT_EQ(view->imageView()->alpha(), 0);
    EXPECT_EQ(host->picks, std::vector<int>{0});
}

}  // namespace
}  // namespace yarrowel
