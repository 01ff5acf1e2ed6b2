/*
 * Runs the life of a screen's controller: lazy view loading, containment, modal presentation and
 * appearance callbacks. The view is made on first request and tied to its controller by a raw back
 * link that setView() keeps in step. Presenting and dismissing act on the outermost ancestor: the
 * code here picks the target or refuses, and ModalTransition does the work, while a dismissal
 * asked mid-transition waits on that transition's coordinator. Appearance is a four-state cycle
 * driven by beginAppearance() and then endAppearance(), both passed down to children whose views
 * lie inside this one. View moves outside a transition enter the same cycle through
 * viewDidMoveToWindow().
 */
#include "Platform/UI/ViewController.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/Internal/Format.h"
#include "Platform/UI/Internal/ModalTransition.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace platform::ui {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // Children are shared, so they can outlive this controller; their raw parent pointers would
    // dangle if not cleared here.
    for (auto& child : children_) child->parent_ = nullptr;
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
}

void ViewController::didInit() {}

std::shared_ptr<View> ViewController::view() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!view_) {
        // A loadView() override must not call view() before setView(): view_ is still null, so
        // loading would start again. By viewDidLoad() the view is set, and calling view() there
        // just returns it.
        loadView();
        // Covers an override of loadView() that never called setView().
        if (!view_) setView(make<View>(Application::shared().mainScreen().bounds));
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() { setView(make<View>(Application::shared().mainScreen().bounds)); }

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

void ViewController::setView(std::shared_ptr<View> view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The old view may since have been given to another controller, so its link is cleared only
    // while it still points here.
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    view_ = std::move(view);
    if (view_) view_->controller_ = this;
}

// Reads view_ rather than view(), so asking for traits never loads the view.
TraitCollection ViewController::traitCollection() const { return view_ ? view_->traitCollection() : TraitCollection{}; }

void ViewController::setPreferredContentSize(Size size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    preferredContentSize_ = size;
}

void ViewController::setTitle(std::optional<std::string> title) {
    DISPATCH_ASSERT_MAIN_THREAD();
    title_ = std::move(title);
}

NavigationItem& ViewController::navigationItem() {
    DISPATCH_ASSERT_MAIN_THREAD();
    return navigationItem_;
}

std::optional<std::string> ViewController::displayedTitle() const {
    // Only an unset item title falls back; one set to an empty string is still the answer.
    return navigationItem_.title ? navigationItem_.title : title_;
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!child || child.get() == this || child->parent_ == this) return;
    // The old parent is left first, so the child gets didMove(nullptr) before willMove(this).
    // didMove(this) is left to the caller, once the view is in place.
    if (child->parent_) child->removeFromParent();
    child->willMove(this);
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!parent_) return;
    // The parent's list may hold the last reference; this one keeps the controller alive through
    // didMove().
    auto self = shared_from_this();
    std::erase(parent_->children_, self);
    parent_ = nullptr;
    didMove(nullptr);
}

void ViewController::willMove(ViewController*) {}
void ViewController::didMove(ViewController*) {}

std::shared_ptr<ViewController> ViewController::parent() const {
    // Gives null while the parent is being destroyed, because its weak reference has already
    // expired.
    return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller does not find itself.
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(ancestor)) return navigation;
    }
    return nullptr;
}

ViewController* ViewController::presentationRoot() {
    ViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root;
}

const ViewController* ViewController::presentationRoot() const {
    return const_cast<ViewController*>(this)->presentationRoot();
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presentationRoot()->presenting_.lock();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    return presentationRoot()->presented_;
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    ViewController* host = presentationRoot();
    // Uses view_ directly: a view that was never loaded counts as not in a window, and is not
    // loaded by asking.
    auto window = host->view_ ? host->view_->window() : nullptr;
    const char* refusal = !window ? "not in a window" : host->presented_ ? "already presenting" : nullptr;
    if (refusal) {
        // `controller` must not be null, as its name goes into the record. The requester recorded
        // is the controller that was asked, not its outermost ancestor.
        Application::shared().refused_.push_back({debugName(), controller->debugName(), refusal});
        internal::ModalTransition::postCompletion(std::move(completion));
        return;
    }
    internal::ModalTransition::present(host->shared_from_this(), std::move(controller), shared_from_this(), animated,
                                       std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    ViewController* root = presentationRoot();
    // What the root presents comes before the root itself. If A presents B and B presents C,
    // B.dismiss() targets C; once C is gone, B.dismiss() targets B.
    auto target = root->presented_              ? root->presented_
                  : root->presenting_.expired() ? nullptr
                                                : root->shared_from_this();
    if (!target) {
        internal::ModalTransition::postCompletion(std::move(completion));
        return;
    }
    if (target->beingDismissed_ || target->beingPresented_) {
        deferDismissal(*target, animated, std::move(completion));
        return;
    }
    internal::ModalTransition::dismiss(std::move(target), animated, std::move(completion));
}

// A dismissal asked while `target`'s presentation runs is asked again once that presentation has ended
// (then nothing is left to dismiss when it was undone); one asked while `target` is already being dismissed
// completes when that dismissal has ended. Either way the completion runs once, after the fact.
void ViewController::deferDismissal(ViewController& target, bool animated, std::function<void()> completion) {
    const auto coordinator = target.transitionCoordinator();
    if (!coordinator) {
        internal::ModalTransition::postCompletion(std::move(completion));
        return;
    }
    // The callbacks below are copied as they are queued; sharing one holder lets whichever path
    // runs move the completion out a single time.
    auto shared = std::make_shared<std::function<void()>>(std::move(completion));
    // `presenting` is captured by value now, because the target's flag may have changed by the
    // time this runs. The weak self lets the controller go meanwhile; the completion is then still
    // posted.
    auto again = [self = weak_from_this(), presenting = target.beingPresented_, animated, shared] {
        auto controller = self.lock();
        if (presenting && controller) {
            controller->dismiss(animated, std::move(*shared));
        } else {
            internal::ModalTransition::postCompletion(std::move(*shared));
        }
    };
    // The ended transition posts its own completion after its coordinator's blocks ran: two main-queue
    // turns later, that completion has run before anything follows.
    const bool waits = coordinator->animateAlongside({}, [again](const TransitionCoordinatorContext&) {
        // One turn is not enough: the first block is queued ahead of the transition's completion,
        // and only when it runs does it queue `again` behind that completion.
        dispatch::DispatchQueue::main()->async([again] { dispatch::DispatchQueue::main()->async(again); });
    });
    if (!waits) internal::ModalTransition::postCompletion(std::move(*shared));
}

std::shared_ptr<TransitionCoordinator> ViewController::transitionCoordinator() const {
    for (const ViewController* each = this; each; each = each->parent_) {
        if (each->transitionCoordinator_) return each->transitionCoordinator_;
    }
    return nullptr;
}

// typeid on the object gives the most derived class, so subclasses get their own name without
// overriding this.
std::string ViewController::debugName() const { return internal::unqualifiedTypeName(typeid(*this)); }

void ViewController::setModalPresentationStyle(ModalPresentationStyle style) {
    DISPATCH_ASSERT_MAIN_THREAD();
    modalPresentationStyle_ = style;
}

void ViewController::setModalTransitionStyle(ModalTransitionStyle style) {
    DISPATCH_ASSERT_MAIN_THREAD();
    modalTransitionStyle_ = style;
}

void ViewController::setTransitioningDelegate(std::weak_ptr<TransitioningDelegate> delegate) {
    DISPATCH_ASSERT_MAIN_THREAD();
    transitioningDelegate_ = std::move(delegate);
}

TabBarItem& ViewController::tabBarItem() {
    DISPATCH_ASSERT_MAIN_THREAD();
    return tabBarItem_;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(ancestor)) return tabs;
    }
    return nullptr;
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    return InterfaceOrientationMask::allButUpsideDown;
}

bool ViewController::shouldAutorotate() const { return true; }
bool ViewController::accessibilityScroll(AccessibilityScrollDirection) { return false; }

void ViewController::beginAppearance(bool appearing, bool animated) {
    const auto target = appearing ? Appearance::appearing : Appearance::disappearing;
    const auto done = appearing ? Appearance::appeared : Appearance::disappeared;
    // Repeated requests stop here, but a reversal passes: asked to appear while disappearing, the
    // controller gets viewWillAppear() with no viewDidDisappear() between.
    if (appearance_ == target || appearance_ == done) return;
    // Set before the callbacks, so a nested request for the same direction returns at once.
    appearance_ = target;
    appearanceAnimated_ = animated;
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    appearanceWillForward(appearing, animated);
    // The list is a copy holding references, so callbacks may add or remove children during the
    // loop.
    for (const auto& child : childrenInView()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance() {
    const bool appearing = appearance_ == Appearance::appearing;
    // A settled controller has nothing to end, so an extra call does nothing.
    if (!appearing && appearance_ != Appearance::disappearing) return;
    appearance_ = appearing ? Appearance::appeared : Appearance::disappeared;
    if (appearing) {
        viewDidAppear(appearanceAnimated_);
    } else {
        viewDidDisappear(appearanceAnimated_);
    }
    // The children are gathered afresh; one that joined without a begun transition is settled and
    // ignores the call.
    for (const auto& child : childrenInView()) child->endAppearance();
    appearanceDidEnd(appearing, appearanceAnimated_);
}

void ViewController::appearanceWillForward(bool, bool) {}
void ViewController::appearanceDidEnd(bool, bool) {}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenInView() const {
    std::vector<std::shared_ptr<ViewController>> inside;
    for (const auto& child : children_) {
        // Checks the child's view_ directly, so forwarding never loads a child's view.
        if (view_ && child->view_ && child->view_->isDescendant(*view_)) inside.push_back(child);
    }
    return inside;
}

// A view that enters or leaves a window outside a transition: a child joins its parent's transition;
// any other controller appears or disappears at once.
void ViewController::viewDidMoveToWindow(bool inWindow) {
    const auto settled = inWindow ? Appearance::disappeared : Appearance::appeared;
    // Only the settled opposite state may start here. A controller already appearing when its view
    // enters the window is being driven by a transition and must not get its callbacks twice.
    if (appearance_ != settled) return;
    const auto joining = inWindow ? Appearance::appearing : Appearance::disappearing;
    if (parent_ && parent_->appearance_ == joining) {
        // Only the beginning is run; the parent's endAppearance() later ends it together with the
        // parent.
        beginAppearance(inWindow, parent_->appearanceAnimated_);
        return;
    }
    beginAppearance(inWindow, false);
    endAppearance();
}

}  // namespace platform::ui
