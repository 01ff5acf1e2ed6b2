/*
 * Checks the order of appearance calls, alongside animations and completions when a navigation
 * controller pushes and pops, whether animated, unanimated or driven by a gesture. Each
 * FadingController registers a badge fade with the running transition's coordinator and writes its
 * calls to one log shared by the screens, so the log shows their relative order. The fixture
 * starts with Detail on top of Root and an emptied log; the tests then move the clock or end the
 * gesture and read the log with taken(), which empties it again.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TransitionLog = std::vector<std::string>;

// A screen with a badge view that fades along its transitions, the way a bar item follows its screen:
// in alongside an appearance, out alongside a disappearance, and back in when a disappearance is cancelled
// while this screen is the "from" side.
class FadingController : public ViewController {
public:
    FadingController(std::string name, std::shared_ptr<TransitionLog> log) : name_(std::move(name)), log_(std::move(log)) {}

    // Public, so the tests can read its alpha and find it among an animation record's changes.
    std::shared_ptr<View> badge = make<View>();

    void viewWillAppear(bool animated) override {
        note("willAppear");
        fade(animated, 1);
    }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool animated) override {
        note("willDisappear");
        fade(animated, 0);
    }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    // Called from the two "will" callbacks. With no coordinator, or without animation, the alpha
    // is set directly and no completion is logged; otherwise both closures go to the coordinator.
    void fade(bool animated, double alpha) {
        auto coordinator = transitionCoordinator();
        if (!coordinator || !animated) {
            badge->setAlpha(alpha);
            return;
        }
        // The closures hold a shared pointer, so the screen lives as long as they do, even if the
        // stack has let go of it.
        auto self = std::static_pointer_cast<FadingController>(shared_from_this());
        coordinator->animateAlongside([self, alpha](const auto&) { self->badge->setAlpha(alpha); },
                                      [self](const TransitionCoordinatorContext& context) {
                                          auto from = context.viewController(TransitionKey::from);
                                          auto to = context.viewController(TransitionKey::to);
                                          // The casts hold only while both sides of the transition
                                          // are FadingControllers, as every screen in these tests
                                          // is.
                                          self->note(std::string("completion") +
                                                     (context.isCancelled() ? " cancelled" : "") + " from " +
                                                     static_cast<FadingController&>(*from).name_ + " to " +
                                                     static_cast<FadingController&>(*to).name_);
                                          // Both screens hear of a cancellation, but only the one
                                          // that was leaving restores its badge: in a cancelled
                                          // pop that is Detail, while Root is the "to" side.
                                          if (context.isCancelled() && from == self) self->badge->setAlpha(1);
                                      });
    }
    void note(const std::string& call) { log_->push_back(name_ + " " + call); }

    std::string name_;
    std::shared_ptr<TransitionLog> log_;
};

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(navigation);
        driver.settle();
        navigation->push(detail, false);
        driver.settle();
        // Throws away the entries from the setup, so a test sees only its own transitions.
        taken();
    }
    TransitionLog taken() { return std::exchange(*log, {}); }

    // Members are built in this order, and it matters: the driver takes the scope, the screens
    // take the log, and the navigation controller takes the root.
    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<TransitionLog> log = std::make_shared<TransitionLog>();
    std::shared_ptr<FadingController> root = make<FadingController>("Root", log);
    std::shared_ptr<FadingController> detail = make<FadingController>("Detail", log);
    std::shared_ptr<NavigationController> navigation = make<NavigationController>(root);
};

TEST_F(TransitionTest, AlongsideAnimationsRunInThePushRecordAndCompletionsAfterItsEnd) {
    auto next = make<FadingController>("Next", log);
    // Starts at 0, so that fading in to 1 is a visible change.
    next->badge->setAlpha(0);
    navigation->push(next, true);
    // Held past the end of the push, to check further down that an ended coordinator takes no more
    // animations.
    auto coordinator = next->transitionCoordinator();
    ASSERT_NE(coordinator, nullptr);
    EXPECT_EQ(navigation->transitionCoordinator(), coordinator);
    EXPECT_TRUE(coordinator->isAnimated());
    EXPECT_FALSE(coordinator->isInteractive());
    EXPECT_EQ(detail->badge->alpha(), 0);  // changed at once
    EXPECT_EQ(next->badge->alpha(), 1);
    const auto& record = scope.app().animations().records().back();
    ASSERT_EQ(record.changes.size(), 2u);  // inside the push's own 0.35 s record
    EXPECT_EQ(record.duration, Seconds{0.35});
    EXPECT_EQ(record.changes[0].view.lock(), detail->badge);
    EXPECT_EQ(record.changes[1].view.lock(), next->badge);

    // 0.34 s is just short of the push's 0.35 s, so only the calls made at its start are in the
    // log; the next 0.01 s reaches the end.
    driver.advance(Seconds{0.34});
    EXPECT_THAT(taken(), ElementsAre("Detail willDisappear", "Next willAppear"));
    driver.advance(Seconds{0.01});
    EXPECT_THAT(taken(), ElementsAre("Detail didDisappear", "Next didAppear", "Detail completion from Detail to Next",
                                     "Next completion from Detail to Next"));
    EXPECT_EQ(next->transitionCoordinator(), nullptr);
    // Returns false for a late registration, and the closure fails the test if it is run after
    // all.
    EXPECT_FALSE(coordinator->animateAlongside([](const auto&) { FAIL() << "ran after the end"; }));

    navigation->pop(false);  // unanimated: a coordinator, nothing recorded, alpha set at once
    EXPECT_NE(navigation->transitionCoordinator(), nullptr);
    EXPECT_FALSE(navigation->transitionCoordinator()->isAnimated());
    driver.settle();
    EXPECT_EQ(navigation->transitionCoordinator(), nullptr);
}

// Both cases run on the same fixture, one after the other. Cancelling logs four completions
// because each screen registers twice: once when the pop starts, and again when the reversed
// "will" calls announce that Root leaves and Detail returns.
TEST_F(TransitionTest, InteractivePopFinishedOrCancelledTellsTheCompletionsAndTheStack) {
    struct Case {
        const char* name;
        bool finish;
        TransitionLog atEnd;
        double detailBadge;
        AnimationRecord::State record;
    };
    const Case cases[] = {
        {"finished", true,
         {"Detail didDisappear", "Root didAppear", "Detail completion from Detail to Root",
          "Root completion from Detail to Root"},
         0, AnimationRecord::State::finished},
        {"cancelled", false,
         {"Root willDisappear", "Detail willAppear", "Root didDisappear", "Detail didAppear",
          "Detail completion cancelled from Detail to Root", "Root completion cancelled from Detail to Root",
          "Root completion cancelled from Detail to Root", "Detail completion cancelled from Detail to Root"},
         1, AnimationRecord::State::interrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The finished case has popped Detail, so it is pushed back for the next one. That push is
        // unanimated, so its willAppear sets the badge straight back to 1.
        if (navigation->topViewController() != detail) {
            navigation->push(detail, false);
            driver.settle();
            taken();
        }
        auto pop = driver.beginInteractivePop();
        EXPECT_TRUE(pop.coordinator()->isInteractive());
        // The stack already lacks Detail while the gesture is still open; cancelling puts it back.
        EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root}));
        EXPECT_THAT(taken(), ElementsAre("Detail willDisappear", "Root willAppear"));
        EXPECT_EQ(detail->badge->alpha(), 0);
        driver.settle();  // the user's finger holds it: the clock ends nothing
        EXPECT_THAT(taken(), IsEmpty());
        // An open gesture has no end time, which is why settling cannot complete it.
        EXPECT_EQ(scope.app().animations().nextEnd(), std::nullopt);

        if (c.finish) {
            pop.finish();
        } else {
            pop.cancel();
        }
        // No drain comes between ending the gesture and reading the log: finish and cancel have
        // made all these calls by the time they return.
        EXPECT_THAT(taken(), ::testing::ElementsAreArray(c.atEnd));
        // The pop still gives access to its coordinator here, although the navigation controller
        // has dropped it.
        EXPECT_EQ(pop.coordinator()->isCancelled(), !c.finish);
        const std::vector<std::shared_ptr<ViewController>> stack =
            c.finish ? std::vector<std::shared_ptr<ViewController>>{root}
                     : std::vector<std::shared_ptr<ViewController>>{root, detail};
        EXPECT_EQ(navigation->viewControllers(), stack);
        EXPECT_EQ(detail->badge->alpha(), c.detailBadge);
        EXPECT_EQ(scope.app().animations().records().back().state, c.record);
        EXPECT_EQ(navigation->transitionCoordinator(), nullptr);
        EXPECT_EQ(navigation->topViewController()->view()->window(), scope.window());
        pop.cancel();  // ended already: nothing more
        EXPECT_THAT(taken(), IsEmpty());
        // Whichever screen is not on top ends up outside the window: Detail after a finished pop,
        // Root after a cancelled one. Detail also loses its parent when it is popped.
        if (c.finish) {
            EXPECT_EQ(detail->parent(), nullptr);
            EXPECT_EQ(detail->view()->window(), nullptr);
        } else {
            EXPECT_EQ(root->view()->window(), nullptr);
        }
    }
}

TEST_F(TransitionTest, InteractivePopNeedsAShownNavigationControllerAboveItsRoot) {
    navigation->pop(false);
    // With only Root left there is nothing to pop: the driver throws, whereas the controller
    // itself answers with null.
    driver.settle();
    EXPECT_THROW(driver.beginInteractivePop(), std::logic_error);
    EXPECT_EQ(navigation->beginInteractivePop(), nullptr);
}

}  // namespace
}  // namespace platform::ui
