/*
 * Checks when controllers load their views and in what order appearance calls, delegate calls and
 * completions arrive during presentation, navigation and child changes. In the fixture's tests the
 * controllers and the navigation delegate write to one shared log, which taken() empties, so a
 * check covers just the latest step. Presentation links and navigation stacks change at the call;
 * in a window, the did calls and completions follow when the main queue drains or, if animated,
 * when the driver moves the clock on.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/UI/Tests/LifecycleLog.h"

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testlog::Log;

// A controller that writes its lifecycle calls into a shared log, prefixed with its name.
class LoggingController : public testlog::AppearanceLoggingController {
public:
    using AppearanceLoggingController::AppearanceLoggingController;

    // Noted before the base call, so the log shows loadView ahead of whatever the base does to
    // make the view.
    void loadView() override {
        note("loadView");
        ViewController::loadView();
    }
    void viewDidLoad() override { note("viewDidLoad"); }
};

class LoggingNavigationDelegate : public NavigationControllerDelegate {
public:
    explicit LoggingNavigationDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // The title is dereferenced, so a controller shown under this delegate must have one;
    // controller() sets it.
    void willShow(NavigationController&, ViewController& shown, bool) override {
        log_->push_back("willShow " + *shown.title());
    }
    void didShow(NavigationController&, ViewController& shown, bool) override {
        log_->push_back("didShow " + *shown.title());
    }

private:
    std::shared_ptr<Log> log_;
};

class ControllerTest : public ::testing::Test {
protected:
    // Uses one name for the log prefix and the title, so a controller's own lines and the
    // delegate's can be matched, as in "Detail willAppear" and "willShow Detail".
    std::shared_ptr<LoggingController> controller(const std::string& name) {
        auto made = make<LoggingController>(name, log);
        made->setTitle(name);
        return made;
    }
    // The log since the last call.
    Log taken() { return std::exchange(*log, {}); }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(ControllerTest, ViewLoadsLazilyOnceThenAppearsWithTheWindow) {
    auto root = controller("A");
    EXPECT_FALSE(root->isViewLoaded());
    EXPECT_THAT(taken(), IsEmpty());

    // The first view() loads and the second returns the same view, so the two calls leave just one
    // loadView and one viewDidLoad.
    auto first = root->view();
    EXPECT_EQ(root->view(), first);
    EXPECT_THAT(taken(), ElementsAre("A loadView", "A viewDidLoad"));

    scope.window()->setRootViewController(root);
    EXPECT_EQ(first->frame(), scope.window()->bounds());
    EXPECT_THAT(taken(), ElementsAre("A willAppear"));
    driver.settle();
    EXPECT_THAT(taken(), ElementsAre("A didAppear"));
}

// The presenter's state for each refusal, and what the refusal records. The completion still runs, once,
// on the main queue, so a caller waiting on it is answered.
TEST(PresentationRefusalTest, RecordedWithNothingPresentedAndTheCompletionPosted) {
    // prepare brings the presenter into the state under test, and reason is the text the
    // application must record for it.
    struct Case {
        const char* name;
        std::function<void(testing::ApplicationScope&, testing::Driver&, const std::shared_ptr<ViewController>&)>
            prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"never shown", [](auto&, auto&, const auto&) {}, "not in a window"},
        {"view loaded outside a window", [](auto&, auto&, const auto& presenter) { presenter->view(); },
         "not in a window"},
        {"already presenting",
         [](auto& scope, auto&, const auto& presenter) {
             scope.window()->setRootViewController(presenter);
             // Not settled on purpose of this case: the link to the presented controller exists
             // from the call on, which is enough to refuse another.
             presenter->present(make<ViewController>(), false);
         },
         "already presenting"},
        {"while its presentation is dismissed",
         [](auto& scope, auto& driver, const auto& presenter) {
             scope.window()->setRootViewController(presenter);
             presenter->present(make<ViewController>(), false);
             driver.settle();
             // The dismissal is left unfinished. The presenter keeps its link until it ends, so a
             // new presentation still counts as already presenting.
             presenter->dismiss(true);
         },
         "already presenting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ApplicationScope scope;
        testing::Driver driver(scope);
        auto presenter = make<LoggingController>("Presenter", std::make_shared<Log>());
        c.prepare(scope, driver, presenter);
        auto refused = make<LoggingController>("Refused", std::make_shared<Log>());
        int completions = 0;
        presenter->present(refused, true, [&] { ++completions; });
        EXPECT_EQ(completions, 0);
        driver.settle();

        // Just one entry is expected, so the presentations made by prepare must not have been
        // refused. Controllers are recorded by class, which is why both names read
        // LoggingController.
        EXPECT_THAT(scope.app().refusedPresentations(),
                    ElementsAre(RefusedPresentation{"LoggingController", "LoggingController", c.reason}));
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(refused->presentingViewController(), nullptr);
        EXPECT_FALSE(refused->isViewLoaded());
    }
}

TEST_F(ControllerTest, PresentationLinksAtTheCallAndEndsByTheDrainOrTheClock) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "unanimated");
        auto presenter = controller("P");
        scope.window()->setRootViewController(presenter);
        driver.settle();
        taken();
        auto presented = controller("Q");
        int completions = 0;

        presenter->present(presented, animated, [&] { ++completions; });
        EXPECT_EQ(presenter->presentedViewController(), presented);
        EXPECT_EQ(presented->presentingViewController(), presenter);
        EXPECT_TRUE(presented->isBeingPresented());
        EXPECT_EQ(presented->view()->window(), scope.window());
        EXPECT_THAT(taken(), ElementsAre("Q loadView", "Q viewDidLoad", "Q willAppear"));

        // This is enough to end an unanimated presentation. An animated one waits for the clock:
        // after 0.34 s the count is still 0, and 0.01 s more makes 0.35 s and ends it.
        dispatch::MainQueue::drain();
        if (animated) {
            EXPECT_EQ(completions, 0);
            driver.advance(Seconds{0.34});
            EXPECT_EQ(completions, 0);
            driver.advance(Seconds{0.01});
        }
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(presented->isBeingPresented());
        EXPECT_THAT(taken(), ElementsAre("Q didAppear"));

        // The same counter is used again, so it goes from 1 to 2 when the dismissal ends.
        presenter->dismiss(animated, [&] { ++completions; });
        EXPECT_TRUE(presented->isBeingDismissed());
        EXPECT_EQ(presenter->presentedViewController(), presented);  // until the dismissal ends
        EXPECT_THAT(taken(), ElementsAre("Q willDisappear"));
        driver.settle();
        EXPECT_EQ(completions, 2);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_EQ(presented->view()->window(), nullptr);
        EXPECT_THAT(taken(), ElementsAre("Q didDisappear"));
    }
}

TEST_F(ControllerTest, NavigationChangesTheStackAtTheCallAndTellsTheDelegateFirst) {
    auto delegate = std::make_shared<LoggingNavigationDelegate>(log);
    auto root = controller("Root");
    auto navigation = make<NavigationController>(root);
    navigation->delegate = delegate;
    scope.window()->setRootViewController(navigation);
    // The delegate hears willShow before the controller's willAppear; at the end the order is
    // reversed, with didAppear before didShow.
    EXPECT_THAT(taken(), ElementsAre("Root loadView", "Root viewDidLoad", "willShow Root", "Root willAppear"));
    driver.settle();
    EXPECT_THAT(taken(), ElementsAre("Root didAppear", "didShow Root"));
    EXPECT_EQ(root->navigationController(), navigation);

    struct Step {
        const char* name;
        bool animated;
    };
    // Both rounds use one navigation controller. Popping Detail leaves the root alone on the
    // stack, so the second round begins like the first.
    for (const Step step : {Step{"unanimated", false}, Step{"animated", true}}) {
        SCOPED_TRACE(step.name);
        auto detail = controller("Detail");
        navigation->push(detail, step.animated);
        EXPECT_EQ(navigation->topViewController(), detail);
        EXPECT_THAT(taken(), ElementsAre("Detail loadView", "Detail viewDidLoad", "willShow Detail",
                                         "Root willDisappear", "Detail willAppear"));
        dispatch::MainQueue::drain();
        if (step.animated) {
            // Nothing logged after the drain shows that the animated push waits for the clock and
            // not for the queue; 0.35 s finishes it.
            EXPECT_THAT(taken(), IsEmpty());
            driver.advance(Seconds{0.35});
        }
        EXPECT_THAT(taken(), ElementsAre("Root didDisappear", "Detail didAppear", "didShow Detail"));
        EXPECT_EQ(root->view()->window(), nullptr);

        // pop returns the removed controller and shortens the stack at the call, while the did
        // calls come after settle.
        EXPECT_EQ(navigation->pop(step.animated), detail);
        EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root}));
        EXPECT_THAT(taken(), ElementsAre("willShow Root", "Detail willDisappear", "Root willAppear"));
        driver.settle();
        EXPECT_THAT(taken(), ElementsAre("Detail didDisappear", "Root didAppear", "didShow Root"));
        EXPECT_EQ(detail->parent(), nullptr);
        EXPECT_EQ(navigation->pop(step.animated), nullptr);  // only the root is left
    }
}

TEST_F(ControllerTest, HiddenNavigationSwapsViewsWithoutCallbacks) {
    auto root = controller("Root");
    auto navigation = make<NavigationController>(root);
    // Loads the view without putting it in a window, so the push below has a view to work in but
    // nothing is on screen.
    navigation->view();
    taken();
    auto detail = controller("Detail");
    // Animation is asked for, yet the swap is finished when push returns, with no animation
    // running and no appearance calls logged.
    navigation->push(detail, true);
    EXPECT_EQ(detail->view()->superview(), navigation->view());
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_THAT(taken(), ElementsAre("Detail loadView", "Detail viewDidLoad"));
    EXPECT_EQ(scope.app().animations().running().size(), 0u);
}

TEST_F(ControllerTest, ChildViewAddedToAShownParentAppearsAtOnce) {
    auto parent = controller("Parent");
    scope.window()->setRootViewController(parent);
    driver.settle();
    taken();
    auto child = controller("Child");
    parent->addChild(child);
    parent->view()->addSubview(child->view());
    child->didMove(parent.get());
    // No settle comes before this check: the parent is already on screen, so the will and did
    // calls both arrive during the steps above.
    EXPECT_THAT(taken(), ElementsAre("Child loadView", "Child viewDidLoad", "Child willAppear", "Child didAppear"));

    // The child is told first, then unlinked, and its view goes last. By then both disappearance
    // calls are logged, again without settle.
    child->willMove(nullptr);
    child->removeFromParent();
    child->view()->removeFromSuperview();
    EXPECT_THAT(taken(), ElementsAre("Child willDisappear", "Child didDisappear"));
    EXPECT_THAT(parent->children(), IsEmpty());
}

#ifndef NDEBUG
TEST(MainThreadTest, MutatingFromAnotherThreadStops) {
    // The threadsafe style runs the test binary afresh for the child process instead of only
    // forking, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto view = make<View>();
    // The thread is made inside the statement so that the stop happens in the child process, whose
    // error output must contain "main thread".
    EXPECT_DEATH(std::thread([&] { view->setHidden(true); }).join(), "main thread");
}
#endif

}  // namespace
}  // namespace platform::ui
