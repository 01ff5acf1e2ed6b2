/*
 * Keeps a stack of child controllers and swaps their views beneath one bar. Push, pop and
 * replacement go through changeStack, which swaps views at once when the controller is not shown
 * or the top stays the same, and otherwise runs beginTransition, announceTransition and, from a
 * scheduled callback, endTransition. The interactive pop edits the stack itself and keeps its
 * coordinator in interactivePop_ until it is finished or cancelled. transitionCoordinator_ refers
 * to the newest transition, while an earlier one may still be waiting to end. changeStack rejects
 * empty lists and both pops need two entries, so stack_.back() is valid once construction
 * succeeds.
 */
#include "Platform/UI/NavigationController.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <stdexcept>

namespace platform::ui {


void NavigationControllerDelegate::willShow(NavigationController&, ViewController&, bool) {}
void NavigationControllerDelegate::didShow(NavigationController&, ViewController&, bool) {}

// No view is loaded yet, so changeStack returns from its immediate branch and does not reach
// shared_from_this(), which cannot work during construction.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) : bar_(make<NavigationBar>()) {
    changeStack({std::move(root)}, false);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    changeStack(std::move(controllers), animated);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto presented = presentedViewController();
    return presented ? presented : topViewController();
}

void NavigationController::push(std::shared_ptr<ViewController> controller, bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Edits a copy, because changeStack still needs the old stack_ to find the previous top and
    // the removed controllers.
    auto controllers = stack_;
    controllers.push_back(std::move(controller));
    changeStack(std::move(controllers), animated);
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    changeStack({stack_.begin(), stack_.end() - 1}, animated);
    return popped;
}

void NavigationController::popToRoot(bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (stack_.size() > 1) changeStack({stack_.front()}, animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    DISPATCH_ASSERT_MAIN_THREAD();
    bar_->setHidden(hidden);
}

void NavigationController::loadView() {
    setView(make<View>(Application::shared().mainScreen().bounds));
    // The bar goes in before the top's view, since installTopView counts on the bar being the last
    // subview.
    view()->addSubview(bar_);
    if (auto top = topViewController()) installTopView(top);
}

void NavigationController::appearanceWillForward(bool appearing, bool animated) {
    auto navigationDelegate = delegate.lock();
    // shownOnce_ is set only when an appearance completes, so a first appearance that is broken
    // off leads to another willShow on the next attempt.
    if (appearing && !shownOnce_ && navigationDelegate) navigationDelegate->willShow(*this, *stack_.back(), animated);
}

void NavigationController::appearanceDidEnd(bool appeared, bool animated) {
    if (!appeared || shownOnce_) return;
    shownOnce_ = true;
    if (auto navigationDelegate = delegate.lock()) navigationDelegate->didShow(*this, *stack_.back(), animated);
}

void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    // Checked before anything changes, so a throw leaves the stack and the children as they were.
    if (controllers.empty() || std::count(controllers.begin(), controllers.end(), nullptr)) {
        throw std::invalid_argument("a navigation stack needs at least one controller");
    }
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    // Going from [A, B, C] to [A, D] collects B and C here; D becomes a child below, and the
    // transition runs from C to D.
    for (const auto& old : stack_) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
    }
    stack_ = std::move(controllers);
    for (const auto& controller : stack_) {
        // Controllers that were already in the stack are still children, so they are not added
        // again and get no further didMove.
        if (controller->parent().get() == this) continue;
        addChild(controller);
        controller->didMove(this);
    }
    for (const auto& leaving : removed) leaving->willMove(nullptr);
    auto to = stack_.back();
    // Covers a new stack under an unchanged top too: [A, B, C] to [A, C] drops B at once, with no
    // coordinator or delegate call even while shown.
    if (!isViewLoaded() || !isShown() || from == to) {
        if (isViewLoaded()) installTopView(to);
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == view())
            from->view()->removeFromSuperview();
        for (const auto& leaving : removed) leaving->removeFromParent();
        return;
    }
    // Asks for the view up front, so any loading is done before the coordinator is current and
    // willShow goes out.
    to->view();
    auto coordinator = beginTransition(from, to, animated, false);
    // The callback holds strong references, so this controller, the coordinator and the removed
    // controllers live until the transition ends.
    coordinator->record_ = internal::AnimationEngine::scheduleTransitionEnd(
        animated, [self = std::static_pointer_cast<NavigationController>(shared_from_this()), coordinator, removed] {
            self->endTransition(coordinator, removed);
        });
    announceTransition(from, to, animated);
}

std::shared_ptr<TransitionCoordinator> NavigationController::beginInteractivePop() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (stack_.size() < 2 || !isViewLoaded() || !isShown() || interactivePop_) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    // The leaving controller stays a child while the gesture runs; only finishInteractivePop takes
    // it out, so a cancel need not add it again.
    from->willMove(nullptr);
    auto to = stack_.back();
    to->view();
    // Set before the callbacks of announceTransition, so a delegate that calls beginInteractivePop
    // from willShow gets null.
    interactivePop_ = beginTransition(from, to, true, true);
    interactivePop_->record_ = internal::AnimationEngine::beginInteractiveRecord();
    announceTransition(from, to, true);
    return interactivePop_;
}

void NavigationController::finishInteractivePop() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Emptied before any callback runs, so a nested finish or cancel finds nothing to end.
    auto coordinator = std::exchange(interactivePop_, nullptr);
    if (!coordinator) return;
    internal::AnimationEngine::endRecord(coordinator->record_, true);
    endTransition(coordinator, {coordinator->viewController(TransitionKey::from)});
}

void NavigationController::cancelInteractivePop() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto coordinator = std::exchange(interactivePop_, nullptr);
    if (!coordinator) return;
    internal::AnimationEngine::endRecord(coordinator->record_, false);
    auto from = coordinator->viewController(TransitionKey::from);
    auto to = coordinator->viewController(TransitionKey::to);
    stack_.push_back(from);
    // Answers the willMove(nullptr) sent at the start, as the controller is staying after all.
    from->didMove(this);
    to->beginAppearance(false, true);
    from->beginAppearance(true, true);
    // The returning top's view was never taken out, so removing the view placed over it is enough
    // to reveal it.
    if (to->view()->superview() == view()) to->view()->removeFromSuperview();
    to->endAppearance();
    from->endAppearance();
    endCoordinator(coordinator, true);
}

bool NavigationController::isShown() const {
    // Appearing counts as shown, so a change of the top made during the appearance also runs as a
    // transition.
    return appearance_ == Appearance::appeared || appearance_ == Appearance::appearing;
}

std::shared_ptr<TransitionCoordinator> NavigationController::beginTransition(std::shared_ptr<ViewController> from,
                                                                              std::shared_ptr<ViewController> to,
                                                                              bool animated, bool interactive) {
    transitionCoordinator_ = std::shared_ptr<TransitionCoordinator>(
        new TransitionCoordinator(std::move(from), std::move(to), animated, interactive));
    return transitionCoordinator_;
}

void NavigationController::announceTransition(const std::shared_ptr<ViewController>& from,
                                              const std::shared_ptr<ViewController>& to, bool animated) {
    if (auto navigationDelegate = delegate.lock()) navigationDelegate->willShow(*this, *to, animated);
    if (from) from->beginAppearance(false, animated);
    to->beginAppearance(true, animated);
    installTopView(to);
}

void NavigationController::installTopView(const std::shared_ptr<ViewController>& top) {
    auto topView = top->view();
    topView->setFrame(view()->bounds());
    // Inserts just below the bar: with [old, bar] the index is 1, giving [old, new, bar]. A view
    // already in place keeps its position.
    if (topView->superview() != view()) view()->insertSubview(topView, view()->subviews().size() - 1);
}

void NavigationController::endTransition(const std::shared_ptr<TransitionCoordinator>& coordinator,
                                         const std::vector<std::shared_ptr<ViewController>>& removed) {
    auto from = coordinator->viewController(TransitionKey::from);
    auto to = coordinator->viewController(TransitionKey::to);
    // The old top may be on top again by now, for example popped and pushed back before this ran;
    // its view must then stay.
    if (from && from != topViewController() && from->view()->superview() == view()) from->view()->removeFromSuperview();
    if (from) from->endAppearance();
    to->endAppearance();
    for (const auto& leaving : removed) leaving->removeFromParent();
    if (auto navigationDelegate = delegate.lock()) navigationDelegate->didShow(*this, *to, coordinator->isAnimated());
    endCoordinator(coordinator, false);
}

void NavigationController::endCoordinator(const std::shared_ptr<TransitionCoordinator>& coordinator, bool cancelled) {
    // A later transition may have replaced the current coordinator, and ending this one must not
    // clear that.
    if (transitionCoordinator_ == coordinator) transitionCoordinator_.reset();
    coordinator->end(cancelled);
}

}  // namespace platform::ui
