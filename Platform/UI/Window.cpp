/*
 * Moves a window between root controllers and between sizes. A root swap begins both appearances
 * at once and hands their ends to the animation engine. A resize pushes the new bounds down from
 * the screen to the window, the root view and the presentation containers before it tells the
 * presentation controllers. Traits and insets are plain stored values, and the key window is
 * recorded in the shared Application.
 */
#include "Platform/UI/Window.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/ViewController.h"

#include <utility>
#include <vector>

namespace platform::ui {


Window::Window(Rect frame) : View(frame) {}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Setting the present root again does nothing, so it gets no second round of appearance calls.
    if (controller == root_) return;
    auto old = std::exchange(root_, controller);
    if (old) {
        old->beginAppearance(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
    }
    if (controller) {
        auto view = controller->view();
        view->setFrame(bounds());
        controller->beginAppearance(true, false);
        // Index 0 puts the root's view beneath the subviews already there, so it does not cover a
        // presented controller's view.
        insertSubview(view, 0);
    }
    // The lambda owns both controllers, which keeps the old one alive until its endAppearance even
    // when root_ was its last owner.
    internal::AnimationEngine::scheduleTransitionEnd(false, [old, controller] {
        if (old) old->endAppearance();
        if (controller) controller->endAppearance();
    });
}

void Window::makeKeyAndVisible() {
    DISPATCH_ASSERT_MAIN_THREAD();
    Application::shared().keyWindow_ = std::static_pointer_cast<Window>(shared_from_this());
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setTraitCollection(TraitCollection traits) {
    DISPATCH_ASSERT_MAIN_THREAD();
    traits_ = traits;
}

void Window::setSafeAreaInsets(EdgeInsets insets) {
    DISPATCH_ASSERT_MAIN_THREAD();
    safeArea_ = insets;
}

std::shared_ptr<ViewController> Window::topPresentedController() const {
    auto top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

// Rotation.

void Window::transitionToSize(Size size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    Application::shared().mainScreen().bounds.size = size;
    setFrame({frame().origin, size});
    if (root_) root_->view()->setFrame(bounds());
    // Collected before any callback runs, so a presentation that changes the chain cannot disturb
    // the loops below.
    std::vector<std::shared_ptr<PresentationController>> presentations;
    for (auto each = root_ ? root_->presentedViewController() : nullptr; each; each = each->presentedViewController()) {
        if (auto presentation = each->presentationController()) presentations.push_back(std::move(presentation));
    }
    for (const auto& presentation : presentations) {
        if (auto container = presentation->containerView()) container->setFrame(bounds());
    }
    auto coordinator = std::shared_ptr<TransitionCoordinator>(new TransitionCoordinator(root_, root_, false, false));
    for (const auto& presentation : presentations) presentation->viewWillTransition(size, *coordinator);
    coordinator->end(false);
}

}  // namespace platform::ui
