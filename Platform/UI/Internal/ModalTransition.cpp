/*
 * Drives a modal presentation or dismissal from linking the controllers to unlinking them.
 * present() and dismiss() gather the participants and the delegate's animator, then start()
 * installs a coordinator, runs the will-begin hook and starts the appearance callbacks. Control
 * returns through end(), called either by the animation engine or by the transition context, and
 * the first call settles the outcome. A cancelled presentation is unlinked again, while a
 * cancelled dismissal keeps its links and reverses the appearance callbacks.
 */
#include "Platform/UI/Internal/ModalTransition.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/TransitionContext.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/Transitioning.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

namespace platform::ui::internal {

// The caller's completion is wrapped so that invoking completion_ posts it to the main queue; it
// does not run inside end().
ModalTransition::ModalTransition(bool presenting, std::shared_ptr<ViewController> from,
                                 std::shared_ptr<ViewController> to, bool animated, std::function<void()> completion)
    : presenting_(presenting),
      from_(std::move(from)),
      to_(std::move(to)),
      animated_(animated),
      completion_([completion = std::move(completion)] { postCompletion(completion); }) {}

ModalTransition::~ModalTransition() {
    if (ended_ || !coordinator_) return;
    for (const auto& each : {from_, to_}) {
        // The comparison leaves alone a coordinator that another transition has installed on the
        // same controller since.
        if (each && each->transitionCoordinator_ == coordinator_) each->transitionCoordinator_.reset();
    }
}

void ModalTransition::postCompletion(std::function<void()> completion) {
    if (completion) dispatch::DispatchQueue::main()->async(std::move(completion));
}

void ModalTransition::present(std::shared_ptr<ViewController> host, std::shared_ptr<ViewController> presented,
                              std::shared_ptr<ViewController> source, bool animated, std::function<void()> completion) {
    // The constructor is private, so std::make_shared cannot call it.
    auto transition =
        std::shared_ptr<ModalTransition>(new ModalTransition(true, host, presented, animated, std::move(completion)));
    // The links are set before the delegate is asked for anything, so its methods already see the
    // new relationship. If the presentation is cancelled, unlink() takes them back.
    host->presented_ = presented;
    presented->presenting_ = host;
    presented->beingPresented_ = true;
    auto delegate = presented->transitioningDelegate();
    std::shared_ptr<PresentationController> presentation;
    if (delegate && presented->modalPresentationStyle() == ModalPresentationStyle::custom) {
        presentation = delegate->presentationController(presented, host, source);
    }
    // Covers a missing delegate, a style other than custom, and a delegate that returns no
    // presentation controller.
    if (!presentation) presentation = std::make_shared<PresentationController>(presented, host);
    presented->presentationController_ = presentation;
    transition->presentation_ = presentation;
    auto window = host->view()->window();
    presentation->containerView_ = make<View>(window->bounds());
    window->addSubview(presentation->containerView_);
    // Called only for its effect of loading the view, before the delegate supplies an animator.
    presented->view();
    auto animator = animated && delegate ? delegate->animationControllerForPresented(presented, host, source) : nullptr;
    // An interaction controller is asked for only when there is an animator, so an unanimated
    // transition has neither.
    auto interaction = animator && delegate ? delegate->interactionControllerForPresentation(*animator) : nullptr;
    transition->start(std::move(animator), std::move(interaction));
}

void ModalTransition::dismiss(std::shared_ptr<ViewController> target, bool animated, std::function<void()> completion) {
    auto presenter = target->presenting_.lock();
    auto transition = std::shared_ptr<ModalTransition>(
        new ModalTransition(false, target, presenter, animated, std::move(completion)));
    // Inserting at the front puts the topmost controller first. If A presents B and B presents C,
    // dismissing B yields C, then B, so C is unlinked before its presenter.
    for (auto each = target; each; each = each->presented_)
        transition->leaving_.insert(transition->leaving_.begin(), each);
    for (const auto& each : transition->leaving_) each->beingDismissed_ = true;
    transition->presentation_ = target->presentationController_;
    auto delegate = target->transitioningDelegate();
    auto animator = animated && delegate ? delegate->animationControllerForDismissed(target) : nullptr;
    auto interaction = animator && delegate ? delegate->interactionControllerForDismissal(*animator) : nullptr;
    transition->start(std::move(animator), std::move(interaction));
}

bool ModalTransition::dismissByUser(ViewController& presented) {
    auto presentation = presented.presentationController_;
    // These checks come before the delegate is consulted, so it is not asked about a dismissal
    // that could not start.
    if (!presentation || !presentation->isUserDismissible() || presented.beingPresented_ || presented.beingDismissed_)
        return false;
    auto delegate = presentation->delegate.lock();
    if (delegate && !delegate->presentationControllerShouldDismiss(*presentation)) return false;
    if (delegate) delegate->presentationControllerWillDismiss(*presentation);
    auto target = presented.shared_from_this();
    // The presentation controller is captured strongly because unlink() clears the target's own
    // reference before this runs. The target is captured weakly, so the waiting completion does
    // not keep it alive.
    dismiss(target, true, [presentation, weakTarget = std::weak_ptr(target)] {
        auto target = weakTarget.lock();
        if (target && target->presentingViewController()) return;  // the dismissal was undone
        if (auto delegate = presentation->delegate.lock()) delegate->presentationControllerDidDismiss(*presentation);
    });
    return true;
}

void ModalTransition::start(std::shared_ptr<AnimatedTransitioning> animator,
                            std::shared_ptr<InteractiveTransitioning> interaction) {
    // The coordinator is in place before the hooks and appearance callbacks run, so that they can
    // find it on the controllers. On a dismissal to_ is null when the presenter is already gone.
    coordinator_ = std::shared_ptr<TransitionCoordinator>(
        new TransitionCoordinator(from_, to_, animated_, interaction != nullptr));
    from_->transitionCoordinator_ = coordinator_;
    if (to_) to_->transitionCoordinator_ = coordinator_;
    auto self = shared_from_this();
    // With an animator the record has no deadline, and the context decides when the transition
    // ends. Otherwise the scheduled lambda holds the transition alive, since present() and
    // dismiss() keep no reference after they return.
    coordinator_->record_ = animator ? AnimationEngine::beginInteractiveRecord()
                                     : AnimationEngine::scheduleTransitionEnd(animated_, [self] { self->end(true); });
    if (presenting_) {
        presentation_->presentationTransitionWillBegin();
    } else if (presentation_) {
        presentation_->dismissalTransitionWillBegin();
    }
    beginAppearance();
    if (animator) {
        handOver(*animator, interaction.get());
    } else if (presenting_) {
        // Without an animator the view goes straight to its final frame. A dismissal needs no step
        // here, because unlink() removes the views at the end.
        auto view = presentation_->presentedView();
        view->setFrame(presentation_->frameOfPresentedViewInContainerView());
        presentation_->containerView()->addSubview(view);
    }
    // An animator may complete the context before handOver() returns. The presentation has then
    // ended, and if it was cancelled its container is already removed.
    if (presenting_ && !ended_) {  // the container's first layout pass
        presentation_->containerViewWillLayoutSubviews();
        presentation_->containerViewDidLayoutSubviews();
    }
}

// Only the presented or leaving controllers get appearance callbacks; the presenter gets none.
void ModalTransition::beginAppearance() {
    if (presenting_) {
        to_->beginAppearance(true, animated_);
        return;
    }
    for (const auto& each : leaving_) each->beginAppearance(false, animated_);
}

void ModalTransition::handOver(AnimatedTransitioning& animator, InteractiveTransitioning* interaction) {
    auto container = presentation_ ? presentation_->containerView() : nullptr;
    // A dismissal starts from the view's current frame. The isViewLoaded() test avoids loading a
    // view just to remove it; the frame is then empty.
    const Rect presentedFrame = presenting_             ? presentation_->frameOfPresentedViewInContainerView()
                                : from_->isViewLoaded() ? from_->view()->frame()
                                                        : Rect{};
    // The callback owns the transition, which keeps it alive for as long as the context holds the
    // callback.
    auto context = std::shared_ptr<TransitionContext>(
        new TransitionContext(container, from_, to_, presenting_, presentedFrame, animated_, interaction != nullptr,
                              [self = shared_from_this()](bool completed) { self->end(completed); }));
    if (interaction) {
        interaction->startInteractiveTransition(context);
    } else {
        animator.animateTransition(context);
    }
}

void ModalTransition::end(bool completed) {
    if (ended_) return;
    // Set before anything else runs, so a hook or callback that completes the transition again has
    // no effect.
    ended_ = true;
    AnimationEngine::endRecord(coordinator_->record_, completed);
    if (presenting_) {
        endPresentation(completed);
    } else {
        endDismissal(completed);
    }
    // The did-end hook and appearance callbacks above still see the coordinator. It is detached
    // before its own completions run, so they find the controllers free of this transition.
    for (const auto& each : {from_, to_}) {
        if (each && each->transitionCoordinator_ == coordinator_) each->transitionCoordinator_.reset();
    }
    // The coordinator takes whether the transition was cancelled, the opposite of `completed`.
    coordinator_->end(!completed);
    completion_();
}

void ModalTransition::endPresentation(bool completed) {
    presentation_->presentationTransitionDidEnd(completed);
    to_->beingPresented_ = false;
    if (completed) {
        to_->endAppearance();
        return;
    }
    // Cancelling turns the started appearance into a disappearance, and the views are removed
    // between its begin and end.
    to_->beginAppearance(false, animated_);
    unlink(*to_);
    to_->endAppearance();
}

void ModalTransition::endDismissal(bool completed) {
    if (presentation_) presentation_->dismissalTransitionDidEnd(completed);
    // A completed dismissal finishes the disappearance begun in beginAppearance(). An undone one
    // announces a new appearance instead and leaves the views and links in place.
    for (const auto& each : leaving_) {
        each->beingDismissed_ = false;
        if (completed) {
            unlink(*each);
            each->endAppearance();
        } else {
            each->beginAppearance(true, animated_);
            each->endAppearance();
        }
    }
}

// Clearing the presenter's link can release its ownership of the controller, so callers must hold
// their own reference, as to_ and leaving_ do.
void ModalTransition::unlink(ViewController& controller) {
    auto presentation = std::exchange(controller.presentationController_, nullptr);
    // The presentation controller may present a view other than the controller's own, so both are
    // removed.
    if (auto view = presentation ? presentation->presentedView() : nullptr) view->removeFromSuperview();
    if (controller.view_) controller.view_->removeFromSuperview();
    if (presentation && presentation->containerView_) presentation->containerView_->removeFromSuperview();
    if (auto presenter = controller.presenting_.lock()) presenter->presented_ = nullptr;
    controller.presenting_.reset();
}

}  // namespace platform::ui::internal
