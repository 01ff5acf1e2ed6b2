/*
 * Checks the loading widgets: a bar that sweeps a beam along the bottom edge of a container, a
 * spinner tied to a flag, and a progress ring. Calls to the bar's show() are queued and counted,
 * so a test makes its requests, lets the main queue run, and then reads count, superview and
 * animation. Bars in the fixture share one container through their delegate, which lets a test put
 * several in the same place. The spinner follows a published flag through a binding, and the ring
 * is compared as dumped text.
 */
#include "Jorvale/Loading/ActivityIndicatorView.h"
#include "Jorvale/Loading/CircularProgressIndicatorView.h"
#include "Jorvale/Loading/LoadingIndicatorState.h"
#include "Jorvale/Loading/QVOLoadingView.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace jorvale {
namespace {

namespace declarative = platform::declarative;
namespace ui = platform::ui;
using platform::dispatch::MainQueue;

// Gives the same container to whichever bar asks, so bars sharing this delegate meet in one view.
struct ContainerDelegate : QVOLoadingViewDelegate {
    std::shared_ptr<ui::View> container;
    std::shared_ptr<ui::View> containerViewFor(QVOLoadingView&) override { return container; }
};

class LoadingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->addSubview(container);
        delegate->container = container;
        bar->delegate = delegate;
    }

    // Members are built in the order they are declared: the driver takes the scope, so the scope
    // has to stand above it, and the views are made only once the scope exists.
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::View> container = ui::make<ui::View>(ui::Rect{{0, 100}, {390, 200}});
    std::shared_ptr<ContainerDelegate> delegate = std::make_shared<ContainerDelegate>();
    std::shared_ptr<QVOLoadingView> bar = ui::make<QVOLoadingView>(ui::Rect{{5, 5}, {10, 10}});
};

TEST_F(LoadingViewTest, ShowAndHideRequestsAreCountedAgainstTheClock) {
    enum class Act { show, showDelayed, hide, wait };
    // Holds the expected state once the queue has settled after the act. attached also says
    // whether the bar holds its constraints, and sweeping whether the gradient layer carries its
    // one animation.
    struct Step {
        Act act;
        int64_t count;
        bool attached, sweeping;
        double alpha;
    };
    struct Case {
        const char* name;
        bool withDelegate;
        std::vector<Step> steps;
    };
    // The count decides whether the bar is attached. After an early hide it stands at -1, so the
    // first show only brings it back to 0 and the second, reaching 1, attaches the bar. A delayed
    // show attaches at once but with alpha 0 and no sweep; settling does not reveal it, while
    // moving the clock by 0.3 seconds does.
    const Case cases[] = {
        {"two shows and a hide keep it, the second hide removes it",
         true,
         {{Act::show, 1, true, true, 1},
          {Act::show, 2, true, true, 1},
          {Act::hide, 1, true, true, 1},
          {Act::hide, 0, false, false, 0}}},
        {"a hide below zero delays the next show",
         true,
         {{Act::hide, -1, false, false, 0}, {Act::show, 0, false, false, 0}, {Act::show, 1, true, true, 1}}},
        {"a delayed reveal ignores the hide that came before it",
         true,
         {{Act::showDelayed, 1, true, false, 0},
          {Act::hide, 0, false, false, 0},
          {Act::wait, 0, false, true, 1},  // revealed while detached
          {Act::show, 1, true, true, 1}}},
        {"without a container the count stands and the reveal runs detached",
         false,
         {{Act::show, 1, false, true, 1}, {Act::hide, 0, false, false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each case, so its count starts from zero.
        auto loading = ui::make<QVOLoadingView>();
        if (c.withDelegate) loading->delegate = delegate;
        for (size_t index = 0; index < c.steps.size(); ++index) {
            const Step& step = c.steps[index];
            SCOPED_TRACE(index);
            const auto before = loading->queueCount();
            switch (step.act) {
                case Act::show: loading->show(true); break;
                // The second argument delays only the reveal; the request is counted like any
                // other show.
                case Act::showDelayed: loading->show(true, true); break;
                case Act::hide: loading->show(false); break;
                case Act::wait: driver.advance(ui::Seconds{0.3}); break;
            }
            if (step.act != Act::wait) {
                EXPECT_EQ(loading->queueCount(), before);  // queued, not applied yet
            }
            driver.settle();
            EXPECT_EQ(loading->queueCount(), step.count);
            EXPECT_EQ(loading->superview() == container, step.attached);
            EXPECT_EQ(loading->constraintArray().has_value(), step.attached);
            EXPECT_EQ(loading->laserView()->animating, step.sweeping);
            EXPECT_EQ(loading->laserView()->gradientLayer().animations().size(), step.sweeping ? 1u : 0u);
            EXPECT_EQ(loading->alpha(), step.alpha);
        }
        // Cases that end with a count of 1 leave their bar in the shared container. It is taken
        // out here because the bar of the next case would otherwise find it there and ask it to
        // hide.
        if (loading->superview()) {
            loading->show(false);
            driver.settle();
        }
    }
}

TEST_F(LoadingViewTest, AttachingPinsTheBarToTheContainersBottomAndSweepsTheBeam) {
    EXPECT_EQ(bar->frame(), (ui::Rect{{0, 0}, {390, 3}}));  // the frame argument is ignored
    EXPECT_FALSE(bar->userInteractionEnabled);
    EXPECT_EQ(bar->alpha(), 0);
    auto laser = bar->laserView();
    EXPECT_EQ(laser->frame(), (ui::Rect{{0, 0}, {390, 3}}));
    EXPECT_EQ(laser->gradientLayer().frame(), (ui::Rect{{-780, 0}, {300, 3}}));
    EXPECT_TRUE(laser->gradientLayer().colors.empty());  // no beam until a colour is set

    const ui::Color blue(0, 0x70 / 255.0, 0xD2 / 255.0);
    bar->setPrimaryLoadingColor(blue);
    // The colour stands between two fully transparent whites, so the beam fades out towards both
    // ends.
    EXPECT_EQ(laser->gradientLayer().colors,
              (std::vector<ui::Color>{ui::Color(1, 1, 1, 0), blue, ui::Color(1, 1, 1, 0)}));

    std::thread([&] { bar->show(true); }).join();  // any thread: the step waits for the main queue
    EXPECT_EQ(bar->queueCount(), 0);
    MainQueue::drain();
    EXPECT_EQ(bar->superview(), container);
    // The frame is relative to the container: its height of 200 less the bar's 3 gives y = 197,
    // and the container's own offset of 100 in the window plays no part.
    EXPECT_EQ(bar->frame(), (ui::Rect{{0, 197}, {390, 3}}));
    std::vector<std::string> constraints;
    for (const auto& constraint : *bar->constraintArray()) constraints.push_back(constraint->debugDescription());
    EXPECT_THAT(constraints,
                ::testing::ElementsAre("QVOLoadingView.leading == superview.leading",
                                       "QVOLoadingView.trailing == superview.trailing", "QVOLoadingView.height == 3",
                                       "QVOLoadingView.bottom == superview.bottom"));

    // The position of a layer is its centre by default. With a beam 300 wide, x = -200 covers -350
    // to -50 and x = 600 covers 450 to 750, so each sweep starts and ends outside the 390 wide
    // bar. The y of 1.5 is half the bar's height.
    const auto sweeps = laser->gradientLayer().animations();
    ASSERT_EQ(sweeps.size(), 1u);
    EXPECT_EQ(sweeps[0].keyPath, "position");
    EXPECT_EQ(sweeps[0].from, ui::AnimatedValue(ui::Point{-200, 1.5}));
    EXPECT_EQ(sweeps[0].to, ui::AnimatedValue(ui::Point{600, 1.5}));
    EXPECT_EQ(sweeps[0].duration, ui::Seconds{1.5});
    EXPECT_TRUE(sweeps[0].repeatsForever());
    // Takes the newest record, which relies on the fade being the last animation started when the
    // bar is shown.
    const auto& fadeIn = scope.app().animations().records().back();
    EXPECT_EQ(fadeIn.duration, ui::Seconds{0.02});
    EXPECT_EQ(fadeIn.changes.at(0).property, "alpha");
}

// Each newcomer sends a single hide to the bars it finds in the container. The first bar was shown
// twice, so the second bar lowers it from 2 to 1 and it stays.
TEST_F(LoadingViewTest, ASecondBarAsksTheBarsAlreadyThereToHideOnce) {
    bar->show(true);
    bar->show(true);
    driver.settle();
    auto second = ui::make<QVOLoadingView>();
    second->delegate = delegate;
    second->show(true);
    driver.settle();
    EXPECT_EQ(bar->queueCount(), 1);
    EXPECT_EQ(bar->superview(), container);
    EXPECT_EQ(second->superview(), container);

    // Now both earlier bars stand at 1, so one hide each brings them to 0 and out of the
    // container, leaving the third alone.
    auto third = ui::make<QVOLoadingView>();
    third->delegate = delegate;
    third->show(true);
    driver.settle();
    EXPECT_EQ(bar->queueCount(), 0);
    EXPECT_EQ(bar->superview(), nullptr);
    EXPECT_EQ(second->queueCount(), 0);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<ui::View>>{third}));
}

// A screen whose spinner follows a loading state.
class LoadingScreen final : public declarative::Component {
public:
    explicit LoadingScreen(std::shared_ptr<LoadingIndicatorState> state) : state_(std::move(state)) {}
    declarative::Element body(declarative::BuildContext& ctx) const override {
        // Ties this screen to the state, so a change of the flag builds it again and the spinner
        // gets to read the new value.
        ctx.observe(state_);
        // Both functions hold their own shared pointer to the state, so the binding stays usable
        // even after this component has been replaced.
        return declarative::component<ActivityIndicatorView>(
            declarative::Binding<bool>([state = state_] { return state->isLoading.get(); },
                                       [state = state_](bool value) { state->isLoading = value; }));
    }

private:
    std::shared_ptr<LoadingIndicatorState> state_;
};

TEST(ActivityIndicatorViewTest, TheSpinnerTurnsAndShowsOnlyWhileTheFlagHolds) {
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver(scope);
    auto state = std::make_shared<LoadingIndicatorState>();
    std::vector<bool> published;
    // The publisher hands over the current value on subscribing. That is why the list at the end
    // starts with false and has four entries for the three writes below.
    auto subscription = state->isLoading.publisher().sink([&](bool value) { published.push_back(value); });
    auto screen = ui::make<declarative::HostingController>(declarative::component<LoadingScreen>(state));
    scope.window()->setRootViewController(screen);
    driver.settle();
    // Found while the flag is still false, so the spinner is part of the tree even when it is not
    // showing.
    auto spinner = driver.findAll<ui::ActivityIndicatorView>().at(0);
    // Ends on true again, so the spinner also has to start a second time after it was stopped.
    for (bool loading : {true, false, true}) {
        state->isLoading = loading;
        driver.settle();
        EXPECT_EQ(spinner->isAnimating(), loading);
        EXPECT_EQ(spinner->isHidden(), !loading);
    }
    EXPECT_EQ(driver.findAll<ui::ActivityIndicatorView>().at(0), spinner);  // made once, then updated
    EXPECT_EQ(published, (std::vector<bool>{false, true, false, true}));
}

// A progress of 1.5 is trimmed at 1, so the arc stops at one full turn. The first circle is the
// faint track and does not depend on progress; only the second is trimmed. Its rotation of -90
// degrees moves the start of the arc from three o'clock to twelve.
TEST(CircularProgressIndicatorViewTest, TheArcStartsAtTwelveAndNeverPassesAFullRing) {
    ui::testing::ApplicationScope scope;
    // Spelling out std::pair in the first row lets the compiler deduce the element type, and the
    // other rows convert to it.
    for (const auto& [progress, trim] :
         {std::pair{0.0f, "trim(0, 0)"}, {0.25f, "trim(0, 0.25)"}, {1.5f, "trim(0, 1)"}}) {
        declarative::Host host(declarative::component<CircularProgressIndicatorView>(progress, 4.0f));
        host.render();
        EXPECT_EQ(declarative::dump(host),
                  "CircularProgressIndicatorView > ZStack\n"
                  "  Circle stroke #DDDBDA 4 opacity 0.3\n"
                  "  Circle " +
                      std::string(trim) + " stroke #45C65A 4 rotate -90 anim(linear 0.35)\n")
            << progress;
    }
}

}  // namespace
}  // namespace jorvale
