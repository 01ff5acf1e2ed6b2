/*
 * Places a half sheet in its container, puts a dimming view behind it and keeps both fitted when
 * the size changes. The background view is made on demand and shared by the presentation, the
 * dismissal and the resize. Colour changes run alongside the transition coordinator's animation,
 * and a tap on the background comes back through the delegate call and dismisses the sheet.
 */
#include "Drellick/Presentation/DrellickModalPresentationController.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/ViewController.h"

namespace drellick {

namespace ui = platform::ui;

DrellickModalPresentationController::DrellickModalPresentationController(
    std::shared_ptr<ui::ViewController> presentedViewController, std::shared_ptr<ui::ViewController> presenting,
    double initialHeight, std::string backgroundViewAccessibilityLabel)
    : PresentationController(std::move(presentedViewController), std::move(presenting)),
      initialHeight_(initialHeight),
      backgroundViewAccessibilityLabel_(std::move(backgroundViewAccessibilityLabel)) {
    // Only the mask is set up here. The background view needs shared_from_this(), which works only
    // once a shared_ptr owns this controller, so it is left to backgroundView().
    roundTopCorners();
}

std::shared_ptr<DrellickBackgroundView> DrellickModalPresentationController::backgroundView() {
    if (!backgroundView_) {
        backgroundView_ = ui::make<DrellickBackgroundView>();
        // shared_from_this() yields a base class pointer, hence the cast before it can serve as
        // the delegate.
        auto self = std::static_pointer_cast<DrellickModalPresentationController>(shared_from_this());
        backgroundView_->delegate = std::weak_ptr<DrellickBackgroundViewDelegate>(self);
        backgroundView_->accessibility().label = backgroundViewAccessibilityLabel_;
    }
    return backgroundView_;
}

void DrellickModalPresentationController::setBackgroundViewAccessibilityLabel(std::string label) {
    backgroundViewAccessibilityLabel_ = std::move(label);
    backgroundView()->accessibility().label = backgroundViewAccessibilityLabel_;
}

ui::Rect DrellickModalPresentationController::frameOfPresentedViewInContainerView() const {
    auto container = containerView();
    // Without a container there is nothing to measure, and the result is an empty rectangle.
    if (!container) return {};
    const ui::Size size = container->bounds().size;
    // In a container of 400 x 800 with an initial height of 0.5, the sheet starts at y 400 and
    // keeps the size 400 x 800.
    return {{0, size.height - size.height * initialHeight_}, size};
}

void DrellickModalPresentationController::presentationTransitionWillBegin() {
    auto container = containerView();
    if (!container) return;
    auto background = backgroundView();
    background->setFrame(container->bounds());
    // Index 0 puts the background beneath the container's other subviews, so it does not cover the
    // sheet.
    container->insertSubview(background, 0);
    auto presented = presentedViewController();
    auto coordinator = presented ? presented->transitionCoordinator() : nullptr;
    // Without a coordinator the background is already in place and takes taps; it just stays
    // undimmed.
    if (!coordinator) return;
    coordinator->animateAlongside([background](const ui::TransitionCoordinatorContext&) {
        background->setBackgroundColor(ui::Color(0, 0, 0, 0.4, ui::ColorSpace::displayP3));
    });
}

void DrellickModalPresentationController::dismissalTransitionWillBegin() {
    auto presenting = presentingViewController();
    // Here the coordinator comes from the presenting controller, while the presentation asks the
    // presented one.
    auto coordinator = presenting ? presenting->transitionCoordinator() : nullptr;
    if (!coordinator) return;
    // The capture holds the background view itself, so it lives as long as the animation block
    // does.
    coordinator->animateAlongside([background = backgroundView()](const ui::TransitionCoordinatorContext&) {
        background->setBackgroundColor(ui::Color::clear());
    });
}

void DrellickModalPresentationController::viewWillTransition(ui::Size, ui::TransitionCoordinator& coordinator) {
    auto self = std::static_pointer_cast<DrellickModalPresentationController>(shared_from_this());
    // The strong capture keeps this controller alive until the coordinator lets go of the block.
    coordinator.animateAlongside([self](const ui::TransitionCoordinatorContext&) {
        auto background = self->backgroundView();
        const ui::Rect frame = background->frame();
        background->setFrame(
            {frame.origin, {ui::Application::shared().mainScreen().bounds.size.width, frame.size.height}});
        // The new frame must come before the rounding, because the mask is cut from the view's
        // current bounds; the other way round it would keep the old size.
        if (auto presented = self->presentedView()) presented->setFrame(self->frameOfPresentedViewInContainerView());
        self->roundTopCorners();
    });
}

void DrellickModalPresentationController::didSelectBackgroundView(DrellickBackgroundView&) {
    if (auto presented = presentedViewController()) presented->dismiss(true);
}

void DrellickModalPresentationController::roundTopCorners() {
    auto presented = presentedViewController();
    if (!presented) return;
    auto view = presented->view();
    // A new mask for each call, since the path is fixed to the bounds at that moment and does not
    // follow a later resize.
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->path = ui::Path::roundedRect(view->bounds(), ui::RectCorners::topLeft | ui::RectCorners::topRight, {10, 10});
    view->layer().setMask(std::move(mask));
}

}  // namespace drellick
