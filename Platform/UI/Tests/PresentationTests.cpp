/*
 * Tests how presentations and dismissals run, end, get undone or wait for each other. A delegate
 * supplies a drawer's presentation controller and slide animators, and these write, together with
 * the presented controller, into one shared log. Most tests start a transition, check the state
 * while it runs, let the driver settle it, and compare the log with the expected order. Later
 * cases reuse the fixture's controllers, so each loop has to end with nothing presented before it
 * can present again.
 */
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/PercentDrivenInteractiveTransition.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TransitionContext.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/Transitioning.h"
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

using PresentedScreen = testlog::AppearanceLoggingController;

// A side drawer over a dimming overlay: the overlay goes behind the drawer and fades in alongside the
// presentation; the drawer is 300 points wide.
class DrawerPresentationController : public PresentationController {
public:
    DrawerPresentationController(std::shared_ptr<ViewController> presented, std::shared_ptr<ViewController> presenting,
                                 std::shared_ptr<Log> log)
        : PresentationController(std::move(presented), std::move(presenting)), log_(std::move(log)) {}

    std::shared_ptr<View> overlay = make<View>();

    Rect frameOfPresentedViewInContainerView() const override {
        // Takes its height from the container, so in a window 844 high the drawer's frame is 300
        // by 844.
        return {{0, 0}, {300, containerView()->bounds().size.height}};
    }
    // Relies on the container view and the presented controller's coordinator existing already;
    // neither is checked for null. The animator adds the drawer's view later, and index 0 keeps
    // the overlay beneath it either way.
    void presentationTransitionWillBegin() override {
        log_->push_back("willBegin");
        containerView()->insertSubview(overlay, 0);
        presentedViewController()->transitionCoordinator()->animateAlongside(
            [overlay = overlay](const auto&) { overlay->setAlpha(0.5); },
            [log = log_](const TransitionCoordinatorContext& context) {
                log->push_back(std::string("alongside ended") + (context.isCancelled() ? " cancelled" : ""));
            });
    }
    void presentationTransitionDidEnd(bool completed) override { log_->push_back(ended("didEnd", completed)); }
    void dismissalTransitionWillBegin() override { log_->push_back("dismissalWillBegin"); }
    void dismissalTransitionDidEnd(bool completed) override { log_->push_back(ended("dismissalDidEnd", completed)); }

private:
    // Adds " undone" to the hook's name when the transition did not complete, so one log entry
    // carries both facts.
    static std::string ended(const char* hook, bool completed) {
        return std::string(hook) + (completed ? "" : " undone");
    }

    std::shared_ptr<Log> log_;
};

// Slides the drawer in from the left (or out) in 0.2 s; `completes` false makes it undo the transition.
class SlideAnimator : public AnimatedTransitioning {
public:
    SlideAnimator(bool opening, bool completes) : opening_(opening), completes_(completes) {}

    // Has to stay equal to the duration passed to animate below; the two are written separately.
    Seconds transitionDuration(const TransitionContext*) const override { return Seconds{0.2}; }
    void animateTransition(std::shared_ptr<TransitionContext> context) override {
        // The drawer is the arriving controller when opening and the leaving one when closing,
        // hence the two keys.
        auto drawer = context->viewController(opening_ ? TransitionKey::to : TransitionKey::from);
        const Rect final = context->finalFrame(*drawer), initial = context->initialFrame(*drawer);
        // Added only on the way in; on the way out the view is already in the container.
        if (opening_) context->containerView()->addSubview(drawer->view());
        drawer->view()->setFrame(opening_ ? Rect{{-final.size.width, 0}, final.size} : initial);
        // Opening goes from x -300 to 0 for a drawer 300 wide, closing from its present place to x
        // -300. Both shift by the drawer's own width, so it ends just outside the left edge.
        const Rect end = opening_ ? final : Rect{{-initial.size.width, 0}, initial.size};
        animate(
            Seconds{0.2}, [view = drawer->view(), end] { view->setFrame(end); },
            [context, completes = completes_](bool finished) { context->completeTransition(finished && completes); });
    }

private:
    bool opening_, completes_;
};

// Supplies the drawer's presentation and animators and lets a test steer them through its public
// fields. The fields are read when a question is asked: an animator copies `animatorsComplete` as
// it is made, so a later change affects the next transition, not the running one.
class DrawerDelegate : public TransitioningDelegate {
public:
    explicit DrawerDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    bool animatorsComplete = true, suppliesDismissalAnimator = true;
    // Left null, a dismissal simply runs by itself; tests that want the user's hand in it set one
    // before dismissing.
    std::shared_ptr<PercentDrivenInteractiveTransition> dismissalInteraction;
    int interactionQuestions = 0;

    std::shared_ptr<PresentationController> presentationController(std::shared_ptr<ViewController> presented,
                                                                   std::shared_ptr<ViewController> presenting,
                                                                   std::shared_ptr<ViewController>) override {
        return std::make_shared<DrawerPresentationController>(presented, presenting, log_);
    }
    std::shared_ptr<AnimatedTransitioning> animationControllerForPresented(std::shared_ptr<ViewController>,
                                                                           std::shared_ptr<ViewController>,
                                                                           std::shared_ptr<ViewController>) override {
        return std::make_shared<SlideAnimator>(true, animatorsComplete);
    }
    std::shared_ptr<AnimatedTransitioning> animationControllerForDismissed(std::shared_ptr<ViewController>) override {
        // Null means no custom animator; the dismissal is then animated in the built-in way.
        return suppliesDismissalAnimator ? std::make_shared<SlideAnimator>(false, animatorsComplete) : nullptr;
    }
    std::shared_ptr<InteractiveTransitioning> interactionControllerForDismissal(AnimatedTransitioning&) override {
        ++interactionQuestions;
        return dismissalInteraction;
    }

private:
    std::shared_ptr<Log> log_;
};

// Has a presenter as the window's root and a drawer ready to be presented with the custom style.
// The log is declared before the drawer and the delegate because both are built with it.
// `delegate` is the pointer that keeps the transitioning delegate alive, since the drawer refers
// to it weakly.
class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope.window()->setRootViewController(presenter);
        driver.settle();
        drawer->setModalPresentationStyle(ModalPresentationStyle::custom);
        drawer->setTransitioningDelegate(delegate);
        taken();
    }
    // Empties the vector behind the pointer and keeps the pointer itself, so the drawer and the
    // delegate go on writing into the same log.
    Log taken() { return std::exchange(*log, {}); }
    void presentDrawer() {
        // Also raises `completions`, so a test that checks that counter must allow for this call
        // or reset it.
        presenter->present(drawer, true, [this] { ++completions; });
        driver.settle();
        taken();
    }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ViewController> presenter = make<ViewController>();
    std::shared_ptr<PresentedScreen> drawer = make<PresentedScreen>("Drawer", log);
    std::shared_ptr<DrawerDelegate> delegate = std::make_shared<DrawerDelegate>(log);
    int completions = 0;
};

TEST_F(PresentationTest, CustomPresentationEndsWhenItsAnimatorCompletesOrUndoesIt) {
    struct Case {
        bool animatorCompletes;
        Log atTheEnd;
    };
    // When undone, the drawer has been told that it will appear, so it must hear of disappearing
    // too, without ever getting didAppear.
    const Case cases[] = {
        {true, {"didEnd", "Drawer didAppear", "alongside ended"}},
        {false, {"didEnd undone", "Drawer willDisappear", "Drawer didDisappear", "alongside ended cancelled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animatorCompletes ? "completed" : "undone");
        delegate->animatorsComplete = c.animatorCompletes;
        completions = 0;
        presenter->present(drawer, true, [this] { ++completions; });

        auto presentation = std::dynamic_pointer_cast<DrawerPresentationController>(drawer->presentationController());
        ASSERT_TRUE(presentation);
        // Both the presentation and its container are held here, so they can still be examined
        // after the transition has let go of them.
        auto container = presentation->containerView();
        EXPECT_EQ(container->superview(), scope.window());
        EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>>{presentation->overlay, drawer->view()}));
        // The overlay already has its final alpha while the fade is running: views take target
        // values at once.
        EXPECT_EQ(presentation->overlay->alpha(), 0.5);
        // The final frame moved left by its own width of 300. It is read from the newest animation
        // record, so an animation started after the slide would break this lookup.
        const AnimatedValue slideStart = Rect{{-300, 0}, {300, 844}};
        EXPECT_EQ(scope.app().animations().records().back().changes.at(0).from, slideStart);
        EXPECT_TRUE(drawer->isBeingPresented());
        EXPECT_THAT(taken(), ElementsAre("willBegin", "Drawer willAppear"));

        driver.settle();  // the clock passes the animator's 0.2 s
        EXPECT_EQ(taken(), c.atTheEnd);
        // The completion runs once whether the drawer arrived or not; it does not tell success.
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(drawer->isBeingPresented());
        EXPECT_EQ(presenter->presentedViewController() == drawer, c.animatorCompletes);
        EXPECT_EQ(container->superview() != nullptr, c.animatorCompletes);
        EXPECT_EQ(drawer->transitionCoordinator(), nullptr);
        // An undone presentation leaves nothing behind, but a completed one must be dismissed
        // before the next case presents the same drawer.
        if (c.animatorCompletes) {
            presenter->dismiss(false);
            driver.settle();
            taken();
        }
    }
}

TEST_F(PresentationTest, DismissalInteractionIsAskedOnlyWithAnAnimatorAndFinishesOrCancels) {
    struct Case {
        const char* name;
        bool animator;
        std::function<void(PercentDrivenInteractiveTransition&)> user;
        bool dismissed;
        int questions;
    };
    const Case cases[] = {
        {"no animator: a plain animated dismissal", false, {}, true, 0},
        {"finished", true,
         [](auto& interaction) {
             interaction.update(0.6);
             interaction.finish();
         },
         true, 1},
        {"cancelled", true,
         [](auto& interaction) {
             interaction.update(0.3);
             interaction.cancel();
         },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->suppliesDismissalAnimator = c.animator;
        // Set even in the case without an animator, so its count of 0 shows that the interaction
        // was available and still not asked for.
        delegate->dismissalInteraction = std::make_shared<PercentDrivenInteractiveTransition>();
        delegate->interactionQuestions = 0;
        // The first two cases end dismissed, so the drawer is presented afresh for the next; a
        // cancelled case would leave it in place.
        if (!presenter->presentedViewController()) presentDrawer();
        int dismissals = 0;
        presenter->dismiss(true, [&] { ++dismissals; });
        EXPECT_TRUE(drawer->isBeingDismissed());
        if (c.user) {
            // Checked before the user acts and before settling, while the coordinator is still
            // there.
            EXPECT_TRUE(drawer->transitionCoordinator()->isInteractive());
            c.user(*delegate->dismissalInteraction);
        }
        driver.settle();
        EXPECT_EQ(delegate->interactionQuestions, c.questions);
        // A cancelled dismissal also runs its completion, so callers must look at the state to
        // learn whether the drawer left.
        EXPECT_EQ(dismissals, 1);
        EXPECT_FALSE(drawer->isBeingDismissed());
        EXPECT_EQ(presenter->presentedViewController() == nullptr, c.dismissed);
        EXPECT_EQ(drawer->view()->window() == nullptr, c.dismissed);
        taken();
    }
}

TEST_F(PresentationTest, GoneTransitioningDelegateIsSkipped) {
    delegate.reset();  // held weakly by the drawer: nothing else keeps it
    EXPECT_EQ(drawer->transitioningDelegate(), nullptr);
    presenter->present(drawer, true, [this] { ++completions; });
    // Compares the exact type: a custom style without a delegate falls back to the base class, not
    // to the drawer's subclass.
    EXPECT_EQ(typeid(*drawer->presentationController()), typeid(PresentationController));
    // The fallback fills the window, unlike the drawer's 300 points.
    EXPECT_EQ(drawer->view()->frame(), scope.window()->bounds());
    driver.settle();  // the built-in 0.35 s
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(presenter->presentedViewController(), drawer);
}

TEST_F(PresentationTest, ATransitionDroppedBeforeItsEndLeavesNoCoordinatorOnItsControllers) {
    auto sheet = make<ViewController>();
    std::weak_ptr<ViewController> weakSheet = sheet;
    presenter->present(sheet, true);
    ASSERT_TRUE(sheet->transitionCoordinator());
    // Both sides share one coordinator, so dropping the transition has to clear it from both.
    ASSERT_EQ(presenter->transitionCoordinator(), sheet->transitionCoordinator());
    scope.app().animations().clear();  // the pending end goes, as when the application is torn down
    EXPECT_EQ(sheet->transitionCoordinator(), nullptr);
    EXPECT_EQ(presenter->transitionCoordinator(), nullptr);
    // The remaining holders go one by one: the test's own pointer, the window's root, and last the
    // fixture's presenter. Any of them left in place could keep the sheet alive and hide whether a
    // cycle is gone.
    sheet.reset();
    scope.window()->setRootViewController(make<ViewController>());
    driver.settle();  // the old root's appearance end lets it go
    presenter.reset();
    EXPECT_TRUE(weakSheet.expired());  // the coordinator no longer holds it in a cycle
}

TEST_F(PresentationTest, DismissWithNothingToDismissStillAnswersOnce) {
    presenter->dismiss(true, [this] { ++completions; });
    // Callers can therefore finish their own work after dismiss before the completion runs, even
    // when nothing was presented.
    EXPECT_EQ(completions, 0);  // on the main queue, never inside the call
    driver.settle();
    EXPECT_EQ(completions, 1);
}

// A dismissal asked while the presentation or a dismissal still runs waits for its end: the drawer
// leaves once it has arrived (nothing is left when its presentation was undone), and each completion
// runs once, after the transitions it waited for.
TEST_F(PresentationTest, DismissalAskedMidTransitionFollowsItsEnd) {
    struct Case {
        const char* name;
        bool presentationCompletes;
        bool duringDismissal;
        Log atTheEnd;
    };
    const Case cases[] = {
        {"while presented", true, false,
         {"didEnd", "Drawer didAppear", "alongside ended", "presented", "dismissalWillBegin", "Drawer willDisappear",
          "dismissalDidEnd", "Drawer didDisappear", "dismissed"}},
        {"while its presentation is undone", false, false,
         {"didEnd undone", "Drawer willDisappear", "Drawer didDisappear", "alongside ended cancelled", "presented",
          "dismissed"}},
        {"while dismissed", true, true,
         {"dismissalDidEnd", "Drawer didDisappear", "first dismissed", "dismissed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Steers the dismissal's animator as well, since both kinds read this flag; the case with
        // a running dismissal needs it true.
        delegate->animatorsComplete = c.presentationCompletes;
        if (c.duringDismissal) {
            presentDrawer();
            presenter->dismiss(true, [this] { log->push_back("first dismissed"); });
        } else {
            presenter->present(drawer, true, [this] { log->push_back("presented"); });
        }
        // Drops what the start of the transition logged, such as "willBegin" and "Drawer
        // willAppear", so the expected lists begin with its end.
        taken();
        int dismissals = 0;
        // Asked of the drawer, which presents nothing itself, so the request applies to its own
        // presentation.
        drawer->dismiss(false, [this, &dismissals] {
            ++dismissals;
            log->push_back("dismissed");
        });
        driver.settle();
        EXPECT_EQ(taken(), c.atTheEnd);
        EXPECT_EQ(dismissals, 1);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_FALSE(drawer->isBeingPresented() || drawer->isBeingDismissed());
    }
}

// Logs the questions and notices of a user's dismissal and answers with `allows`. A
// "shouldDismiss" without "willDismiss" after it means the swipe was refused.
class SwipeDelegate : public AdaptivePresentationControllerDelegate {
public:
    explicit SwipeDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    bool allows = true;
    bool presentationControllerShouldDismiss(PresentationController&) override {
        log_->push_back("shouldDismiss");
        return allows;
    }
    void presentationControllerWillDismiss(PresentationController&) override { log_->push_back("willDismiss"); }
    void presentationControllerDidDismiss(PresentationController&) override { log_->push_back("didDismiss"); }

private:
    std::shared_ptr<Log> log_;
};

TEST_F(PresentationTest, UserSwipeDismissalAsksTheAdaptiveDelegate) {
    struct Case {
        const char* name;
        ModalPresentationStyle style;
        bool modalInPresentation, delegateAllows, delegateGone;
        bool dismissed;
        Log atTheSwipe, atTheEnd;
    };
    // The last two cases expect empty logs although the delegate is present: a sheet that is modal
    // in its presentation, or one shown full screen, is not dismissible by a swipe, so the
    // delegate is not even asked. Without a delegate the swipe is allowed.
    const Case cases[] = {
        {"sheet, delegate allows",
         ModalPresentationStyle::automatic,
         false,
         true,
         false,
         true,
         {"shouldDismiss", "willDismiss", "Sheet willDisappear"},
         {"Sheet didDisappear", "didDismiss"}},
        {"sheet, delegate refuses",
         ModalPresentationStyle::pageSheet,
         false,
         false,
         false,
         false,
         {"shouldDismiss"},
         {}},
        {"sheet, delegate gone",
         ModalPresentationStyle::formSheet,
         false,
         true,
         true,
         true,
         {"Sheet willDisappear"},
         {"Sheet didDisappear"}},
        {"modal in presentation", ModalPresentationStyle::automatic, true, true, false, false, {}, {}},
        {"full screen", ModalPresentationStyle::fullScreen, false, true, false, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = make<PresentedScreen>("Sheet", log);
        sheet->setModalPresentationStyle(c.style);
        sheet->isModalInPresentation = c.modalInPresentation;
        presenter->present(sheet, false);
        driver.settle();
        auto adaptive = std::make_shared<SwipeDelegate>(log);
        adaptive->allows = c.delegateAllows;
        // Set after presenting, on the controller that runs this presentation. It refers to the
        // delegate weakly, so the local pointer keeps it alive and resetting that pointer makes it
        // gone.
        sheet->presentationController()->delegate = adaptive;
        if (c.delegateGone) adaptive.reset();
        taken();

        // The result tells whether the dismissal began. The "will" entries are logged within this
        // call, while the "did" entries have to wait for the settle below.
        EXPECT_EQ(driver.interactiveDismiss(*sheet), c.dismissed);
        EXPECT_EQ(taken(), c.atTheSwipe);
        driver.settle();
        EXPECT_EQ(taken(), c.atTheEnd);
        EXPECT_EQ(presenter->presentedViewController() == nullptr, c.dismissed);
        // A sheet that stayed is dismissed in code, so the next case can present its own; the
        // entries this logs are dropped right after.
        if (!c.dismissed) {
            presenter->dismiss(false);
            driver.settle();
        }
        taken();
    }
}

}  // namespace
}  // namespace platform::ui
