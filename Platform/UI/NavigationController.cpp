#include "Platform/UI/NavigationController.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <stdexcept>

namespace platform::ui {


void NavigationControllerDelegate::willShow(NavigationController&, ViewController&, bool) {}
void NavigationControllerDelegate::didShow(NavigationController&, ViewController&, bool) {}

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
    view()->addSubview(bar_);
    if (auto top = topViewController()) installTopView(top);
}

void NavigationController::appearanceWillForward(bool appearing, bool animated) {
    auto navigationDelegate = delegate.lock();
    if (appearing && !shownOnce_ && navigationDelegate) navigationDelegate->willShow(*this, *stack_.back(), animated);
}

void NavigationController::appearanceDidEnd(bool appeared, bool animated) {
    if (!appeared || shownOnce_) return;
    shownOnce_ = true;
    if (auto navigationDelegate = delegate.lock()) navigationDelegate->didShow(*this, *stack_.back(), animated);
}

void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    if (controllers.empty() || std::count(controllers.begin(), controllers.end(), nullptr)) {
        throw std::invalid_argument("a navigation stack needs at least one controller");
    }
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (const auto& old : stack_) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
    }
    stack_ = std::move(controllers);
    for (const auto& controller : stack_) {
        if (controller->parent().get() == this) continue;
        addChild(controller);
        controller->didMove(this);
    }
    for (const auto& leaving : removed) leaving->willMove(nullptr);
    auto to = stack_.back();
    const bool shown = appearance_ == Appearance::appeared || appearance_ == Appearance::appearing;
    if (!isViewLoaded() || !shown || from == to) {
        if (isViewLoaded()) installTopView(to);
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == view())
            from->view()->removeFromSuperview();
        for (const auto& leaving : removed) leaving->removeFromParent();
        return;
    }
    auto toView = to->view();
    if (auto navigationDelegate = delegate.lock()) navigationDelegate->willShow(*this, *to, animated);
    if (from) from->beginAppearance(false, animated);
    to->beginAppearance(true, animated);
    installTopView(to);
    internal::AnimationEngine::scheduleTransitionEnd(
        animated, [self = std::static_pointer_cast<NavigationController>(shared_from_this()), from, to, removed,
                   animated] { self->endTransition(from, to, removed, animated); });
}

void NavigationController::installTopView(const std::shared_ptr<ViewController>& top) {
    auto topView = top->view();
    topView->setFrame(view()->bounds());
    if (topView->superview() != view()) view()->insertSubview(topView, view()->subviews().size() - 1);
}

void NavigationController::endTransition(const std::shared_ptr<ViewController>& from,
                                         const std::shared_ptr<ViewController>& to,
                                         const std::vector<std::shared_ptr<ViewController>>& removed, bool animated) {
    if (from && from != topViewController() && from->view()->superview() == view()) from->view()->removeFromSuperview();
    if (from) from->endAppearance();
    to->endAppearance();
    for (const auto& leaving : removed) leaving->removeFromParent();
    if (auto navigationDelegate = delegate.lock()) navigationDelegate->didShow(*this, *to, animated);
}

}  // namespace platform::ui
