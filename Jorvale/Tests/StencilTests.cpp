/*
 * Checks the placeholder images that a card shows while it has no content, in view-based and
 * declarative form. A card's controller supplies one stencil view; showing it sets the preferred
 * size and attaches it, starting the pulse is a separate call, and hiding it ends the pulse and
 * detaches the view. Layout is compared through the text of the constraints, and animations
 * through the records that the application scope keeps. Calls made on another thread take effect
 * only when the main queue is drained.
 */
#include "Jorvale/Stencil/MobileHomeDefaultStencilImageView.h"
#include "Jorvale/Stencil/MobileHomeStencilImage.h"
#include "Jorvale/Stencil/MobileHomeStencilImageCardBody.h"
#include "Jorvale/Stencil/MobileHomeStencilImageView.h"
#include "Jorvale/Stencil/StencilImageViewDisplayable.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/ViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace jorvale {
namespace {

namespace ui = platform::ui;
using ::testing::UnorderedElementsAreArray;

// Turns constraints into text such as "StackView.top == ImageView.bottom + 23", so a mismatch
// prints readably and a case can list its layout as plain strings.
std::vector<std::string> descriptions(const std::vector<std::shared_ptr<ui::LayoutConstraint>>& constraints) {
    std::vector<std::string> texts;
    for (const auto& constraint : constraints) texts.push_back(constraint->debugDescription());
    return texts;
}

// The constraints installed on `views`.
std::vector<std::string> installedOn(const std::vector<std::shared_ptr<ui::View>>& views) {
    std::vector<std::string> texts;
    // Only the views passed in are visited, not their subviews, so a caller must list each view
    // that may hold a constraint.
    for (const auto& view : views) {
        const auto own = descriptions(view->constraints());
        texts.insert(texts.end(), own.begin(), own.end());
    }
    return texts;
}

// The active constraints whose first item is `view`, wherever they are installed.
std::vector<std::string> constraintsOf(const ui::View& view) {
    auto involving = ui::constraintsInvolving(view);
    // The search also returns constraints that merely refer to the view as their second item, such
    // as a child pinned to it. Those describe the other view's position and are dropped.
    std::erase_if(involving, [&](const auto& constraint) { return constraint->firstItem().get() != &view; });
    return descriptions(involving);
}

class StencilTest : public ::testing::Test {
protected:
    ui::testing::ApplicationScope scope;
};

TEST_F(StencilTest, StencilViewPlacesTitleAndThreeColumnsAndStartsHiddenAndFaint) {
    // `viewConstraints` covers the stencil and its direct subviews together; the columns are
    // checked on their own further down.
    struct Case {
        bool hideTitle;
        std::vector<std::string> viewConstraints;
    };
    const Case cases[] = {
        {false,
         {"ImageView.top == superview.top", "ImageView.leading == superview.leading", "ImageView.height == 37",
          "ImageView.width == 229", "StackView.top == ImageView.bottom + 23", "StackView.leading == superview.leading",
          "StackView.trailing == superview.trailing", "StackView.bottom == superview.bottom"}},
        {true,
         {"StackView.top == superview.top", "StackView.leading == superview.leading",
          "StackView.trailing == superview.trailing", "StackView.bottom == superview.bottom"}},
    };
    for (const auto& c : cases) {
        // The flag decides whether a title image exists. Without it the stack is pinned to the top
        // of the stencil instead of 23 below the image.
        auto stencil = ui::make<MobileHomeStencilImageView>(c.hideTitle);
        EXPECT_TRUE(stencil->isHidden());
        // The view starts at 0.01, the same value from which the pulse later rises.
        EXPECT_EQ(stencil->alpha(), 0.01);
        // The stack is the last subview with and without a title, so `back()` finds it in both
        // cases.
        auto stack = std::dynamic_pointer_cast<ui::StackView>(stencil->subviews().back());
        // The cast gives null for any other type, and the assertion leaves the test before the
        // pointer is used.
        ASSERT_TRUE(stack);
        auto views = stencil->subviews();
        // A view's fixed size can be installed on the view itself and its edges on the parent, so
        // the stencil is added to its subviews to catch both.
        views.push_back(stencil);
        EXPECT_THAT(installedOn(views), UnorderedElementsAreArray(c.viewConstraints));
        EXPECT_EQ(stencil->subviews().size(), c.hideTitle ? 1u : 2u);
        EXPECT_EQ(stack->axis, ui::Axis::horizontal);
        EXPECT_EQ(stack->distribution, ui::StackDistribution::fillEqually);
        ASSERT_EQ(stack->arrangedSubviews().size(), 3u);
        for (const auto& column : stack->arrangedSubviews()) {
            EXPECT_EQ(column->frame(), (ui::Rect{{0, 0}, {73, 118}}));
            auto image = std::dynamic_pointer_cast<ui::ImageView>(column->subviews().at(0));
            ASSERT_TRUE(image && image->image());
            EXPECT_EQ(image->image()->name(), "columnStencil");
            EXPECT_EQ(image->contentMode(), ui::ContentMode::scaleAspectFit);
            EXPECT_FALSE(image->translatesAutoresizingMaskIntoConstraints());
            // No trailing constraint is expected: the width of 70.94 leaves about 2 points free in
            // a column 73 wide.
            EXPECT_THAT(installedOn({column, image}),
                        UnorderedElementsAreArray({"ImageView.top == superview.top",
                                                   "ImageView.leading == superview.leading",
                                                   "ImageView.bottom == superview.bottom", "ImageView.width == 70.94"}));
        }
    }
}

// A card's controller with its own stencil.
class CardController : public ui::ViewController, public StencilImageViewDisplayable {
public:
    // The mixin reaches the stencil through this call, so it must return the same view each time;
    // a new one per call would leave hide and pulse working on a view that is not on screen.
    std::shared_ptr<MobileHomeStencilImageView> stencilImageView() const override { return stencil; }
    const std::shared_ptr<MobileHomeStencilImageView> stencil = ui::make<MobileHomeStencilImageView>(false);
};

// The frame is set up front because the preferred width follows the view's width: 375 here gives
// 375 there, and 320 gives 320.
std::shared_ptr<CardController> cardController(double width) {
    auto controller = ui::make<CardController>();
    controller->view()->setFrame({{0, 0}, {width, 600}});
    return controller;
}

TEST_F(StencilTest, ShowSetsThePreferredHeightAndAttachesTheOneOwnStencil) {
    struct Case {
        // Empty means the overload without arguments is called, so the first two cases together
        // pin the defaults to 174.67 and 58.
        std::optional<std::pair<double, double>> heightAndTop;
        double preferredHeight;
        std::vector<std::string> attached;
    };
    // The preferred height moves with both arguments. For a height of 200 and a top of 40, the top
    // shrinks by 18 and the height grows by 25.33, so 244.667 becomes 251.997.
    const Case cases[] = {
        {std::nullopt, 244.667,
         {"MobileHomeStencilImageView.top == superview.top + 58",
          "MobileHomeStencilImageView.trailing == superview.trailing - 16",
          "MobileHomeStencilImageView.leading == superview.leading + 16", "MobileHomeStencilImageView.height == 174.67"}},
        {std::pair{174.67, 58.0}, 244.667,
         {"MobileHomeStencilImageView.top == superview.top + 58",
          "MobileHomeStencilImageView.trailing == superview.trailing - 16",
          "MobileHomeStencilImageView.leading == superview.leading + 16", "MobileHomeStencilImageView.height == 174.67"}},
        {std::pair{200.0, 40.0}, 244.667 - 18 + 25.33,
         {"MobileHomeStencilImageView.top == superview.top + 40",
          "MobileHomeStencilImageView.trailing == superview.trailing - 16",
          "MobileHomeStencilImageView.leading == superview.leading + 16", "MobileHomeStencilImageView.height == 200"}},
    };
    for (const auto& c : cases) {
        auto controller = cardController(375);
        // A leftover stencil of another origin. Showing must remove it and must not add the
        // controller's own stencil twice, hence the single subview expected below.
        auto stray = ui::make<MobileHomeStencilImageView>(true);
        controller->view()->addSubview(stray);
        controller->view()->addSubview(controller->stencil);

        if (c.heightAndTop) {
            controller->showStencilImageView(c.heightAndTop->first, c.heightAndTop->second);
        } else {
            controller->showStencilImageView();
        }

        EXPECT_EQ(controller->preferredContentSize().width, 375);
        // The third case is a sum of decimals that binary floating point cannot hold exactly, so a
        // tolerance is needed; the default height is compared exactly after the loop.
        EXPECT_NEAR(controller->preferredContentSize().height, c.preferredHeight, 1e-9);
        ASSERT_EQ(controller->view()->subviews().size(), 1u);
        EXPECT_EQ(controller->view()->subviews()[0], controller->stencil);
        EXPECT_FALSE(controller->stencil->isHidden());
        // Showing only unhides the view. It stays at its faint alpha until a pulse is started.
        EXPECT_EQ(controller->stencil->alpha(), 0.01);
        EXPECT_FALSE(controller->stencil->translatesAutoresizingMaskIntoConstraints());
        // Looks up the constraints by view because the edges and the height need not be installed
        // on the same view.
        EXPECT_THAT(constraintsOf(*controller->stencil), UnorderedElementsAreArray(c.attached));
    }
    // Until a stencil is shown, the controller asks for no size at all.
    EXPECT_EQ(cardController(375)->preferredContentSize(), (ui::Size{0, 0}));
    auto exact = cardController(375);
    exact->showStencilImageView();
    EXPECT_EQ(exact->preferredContentSize().height, 244.667);
}

TEST_F(StencilTest, PulseRepeatsUntilHiddenAndAShowAfterHideReattachesWithoutPulse) {
    auto controller = cardController(375);
    controller->showStencilImageView();
    controller->startStencilImageViewAnimation();

    // A reference to the live list, so later checks read the current state of the records and not
    // a snapshot.
    const auto& records = scope.app().animations().records();
    ASSERT_EQ(records.size(), 1u);
    const ui::AnimationRecord& pulse = records.back();
    EXPECT_EQ(pulse.duration, ui::Seconds(1.0));
    EXPECT_EQ(pulse.delay, ui::Seconds(0));
    EXPECT_EQ(uint32_t(pulse.options), 26u);
    ASSERT_EQ(pulse.changes.size(), 1u);
    EXPECT_EQ(pulse.changes[0].view.lock(), controller->stencil);
    EXPECT_EQ(pulse.changes[0].property, "alpha");
    EXPECT_EQ(std::get<double>(pulse.changes[0].from), 0.01);
    EXPECT_EQ(std::get<double>(pulse.changes[0].to), 0.1);

    // Thirty times the duration of one second: an animation that ran once would have finished long
    // before.
    scope.clock().advance(std::chrono::seconds(30));
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(records.back().state, ui::AnimationRecord::State::running);

    controller->hideStencilImageView();
    // Draining before the checks lets work that hiding may have queued run first.
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(controller->stencil->isHidden());
    EXPECT_FALSE(controller->stencil->superview());
    EXPECT_EQ(records.back().state, ui::AnimationRecord::State::interrupted);
    // Detaching drops the constraints that tie the stencil to its superview. The height involves
    // the stencil alone, so it survives and is still there for the next show.
    EXPECT_THAT(constraintsOf(*controller->stencil), ::testing::ElementsAre("MobileHomeStencilImageView.height == 174.67"));

    controller->showStencilImageView();
    EXPECT_EQ(controller->stencil->superview(), controller->view());
    EXPECT_EQ(installedOn({controller->view()}).size(), 3u);  // the edges again, the old ones dropped
    // Showing does not bring the pulse back; a caller that wants it must start it again after each
    // hide.
    EXPECT_TRUE(scope.app().animations().running().empty());
}

TEST_F(StencilTest, CallsFromAnotherThreadWaitForTheMainQueue) {
    auto controller = cardController(320);
    // The controller is captured by value, so the thread holds its own reference to it.
    std::thread([controller] {
        controller->showStencilImageView();
        controller->startStencilImageViewAnimation();
    }).join();
    // The thread has ended, yet nothing has changed: both calls were queued, not run on the
    // worker.
    EXPECT_FALSE(controller->stencil->superview());
    EXPECT_EQ(controller->preferredContentSize(), (ui::Size{0, 0}));
    EXPECT_TRUE(scope.app().animations().records().empty());

    // One drain runs the show and then the start, so the view is attached and the pulse is running
    // afterwards.
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(controller->stencil->superview(), controller->view());
    EXPECT_EQ(controller->preferredContentSize(), (ui::Size{320, 244.667}));
    EXPECT_EQ(scope.app().animations().running().size(), 1u);
}

// This stencil differs from the card's: it starts visible, has no show call, and stopping hides it
// without taking it out of its superview.
TEST_F(StencilTest, DefaultStencilStopHidesAndStartDoesNotUnhide) {
    auto stencil = ui::make<MobileHomeDefaultStencilImageView>();
    auto superview = ui::make<ui::View>();
    superview->addSubview(stencil);
    EXPECT_FALSE(stencil->isHidden());
    EXPECT_EQ(stencil->alpha(), 0.01);
    // The inner image is held at three edges only, so these constraints do not tie its width to
    // the stencil's.
    EXPECT_THAT(descriptions(stencil->constraints()),
                UnorderedElementsAreArray({"ImageView.top == superview.top", "ImageView.bottom == superview.bottom",
                                           "ImageView.leading == superview.leading"}));

    stencil->startAnimation();
    ASSERT_EQ(scope.app().animations().running().size(), 1u);
    EXPECT_EQ(uint32_t(scope.app().animations().running()[0]->options), 26u);

    stencil->stopAnimation();
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(stencil->isHidden());
    EXPECT_EQ(stencil->superview(), superview);
    EXPECT_TRUE(scope.app().animations().running().empty());

    // Starting again sets the alpha to the pulse's end value of 0.1 but leaves the hidden flag
    // alone, so a caller must unhide a stopped stencil itself.
    stencil->startAnimation();
    EXPECT_TRUE(stencil->isHidden());
    EXPECT_EQ(stencil->alpha(), 0.1);
}

TEST_F(StencilTest, DeclarativeStencilFadesInARepeatingAnimationOnceShown) {
    MobileHomeStencilImageCardBody body;
    // The body reports no empty, error or unconfigured state and no footer, so a card has only the
    // normal body to display.
    EXPECT_EQ(body.state(), EmptyCardState::none);
    EXPECT_EQ(body.errorMessage(), std::nullopt);
    EXPECT_EQ(body.emptyMessage(), std::nullopt);
    EXPECT_EQ(body.unconfiguredType(), std::nullopt);
    EXPECT_FALSE(body.footer());
    EXPECT_EQ(body.emptyStateMessage(), std::nullopt);

    platform::declarative::Host host(body.normalBody());
    host.render();
    // The frame of 170.67 lies inside the padding, so with 4 above and 12 below the whole takes
    // 186.67 in height. A spacer follows each column, the last one included.
    EXPECT_EQ(platform::declarative::dump(host),
              "MobileHomeStencilImage > VStack(leading, 23) frame(h170.67) opacity 0.01 onAppear pad(t4 l16 b12)\n"
              "  Image \"titleStencil\" resizable fit frame(h37)\n"
              "  HStack\n"
              "    Image \"columnStencil\" resizable fit\n"
              "    Spacer\n"
              "    Image \"columnStencil\" resizable fit\n"
              "    Spacer\n"
              "    Image \"columnStencil\" resizable fit\n"
              "    Spacer\n");
    // The same duration of one second as the pulse of the view-based stencils.
    EXPECT_EQ(host.lastAnimation(), platform::declarative::AnimationSpec::easeInOut(1.0).repeatingForever(true));
}

}  // namespace
}  // namespace jorvale
