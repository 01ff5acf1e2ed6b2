/*
 * Sizes and places the profile drawer and runs the overlay behind it through one presentation.
 * When presenting begins, the drawer gets its own swipe recogniser and the overlay is put into the
 * container and faded in; when dismissal begins, the same overlay is faded out. Layout passes in
 * between compute both frames again. The drawer's swipe and the overlay's delegate call both end
 * in dismissDrawer, which only asks the presented controller to dismiss.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerModalPresentationController.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/ViewController.h"

namespace wendrith {

namespace ui = platform::ui;

const ui::Color& OverlayConstants::backgroundColor() {
    static const ui::Color black(0, 0, 0, 1);
    return black;
}

ui::Size drawerSize(const ui::TraitCollection& traits, ui::DeviceOrientation orientation, ui::Size parentSize) {
    const bool regular = traits.horizontal == ui::SizeClass::regular && traits.vertical == ui::SizeClass::regular;
    const bool portrait =
        orientation == ui::DeviceOrientation::portrait || orientation == ui::DeviceOrientation::portraitUpsideDown;
    // In a parent 1000 wide with both classes regular, the drawer is 390 wide in portrait and 290
    // otherwise; with either class not regular, a parent 400 wide gives 340 and orientation plays
    // no part.
    const double share = !regular ? 0.85 : portrait ? 0.39 : 0.29;
    return {share * parentSize.width, parentSize.height};
}

std::shared_ptr<OfflineDrawerOverlayView> OfflineDrawerModalPresentationController::overlayView() {
    if (!overlayView_) {
        overlayView_ = ui::make<OfflineDrawerOverlayView>();
        // shared_from_this needs a shared pointer that already owns this controller, so
        // overlayView must not be called from a constructor.
        auto self = std::static_pointer_cast<OfflineDrawerModalPresentationController>(shared_from_this());
        overlayView_->delegate = std::weak_ptr<OfflineDrawerOverlayDelegate>(self);
        overlayView_->setBackgroundColor(OverlayConstants::backgroundColor());
        overlayView_->setAlpha(0);
    }
    return overlayView_;
}

ui::Rect OfflineDrawerModalPresentationController::frameOfPresentedViewInContainerView() const {
    auto container = containerView();
    auto presented = presentedViewController();
    if (!container || !presented) return {};
    return {{0, 0}, sizeForChildContentContainer(*presented, container->bounds().size)};
}

ui::Size OfflineDrawerModalPresentationController::sizeForChildContentContainer(const ui::ViewController&,
                                                                               ui::Size parentSize) const {
    return drawerSize(traitCollection(), ui::Application::shared().currentDevice().orientation, parentSize);
}

void OfflineDrawerModalPresentationController::presentationTransitionWillBegin() {
    auto container = containerView();
    if (!container) return;
    if (auto drawer = presentedView()) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->direction = ui::SwipeGestureRecognizer::left;
        // The recogniser is handed to the drawer's view, so its action holds the controller weakly
        // and does not prolong its life.
        auto weak = std::weak_ptr<PresentationController>(shared_from_this());
        swipe->addTarget(
            [weak](ui::GestureRecognizer&) {
                // Casting the empty pointer of an expired controller gives null, so a late swipe
                // does nothing.
                if (auto self = std::static_pointer_cast<OfflineDrawerModalPresentationController>(weak.lock()))
                    self->dismissDrawer();
            },
            "dismissDrawer");
        drawer->addGestureRecognizer(std::move(swipe));
    }
    auto overlay = overlayView();
    overlay->setFrame(container->bounds());
    // Index 0 puts the overlay beneath the container's other subviews, so it does not cover the
    // drawer.
    container->insertSubview(overlay, 0);
    fadeOverlay(0.5);
}

void OfflineDrawerModalPresentationController::dismissalTransitionWillBegin() { fadeOverlay(0); }

void OfflineDrawerModalPresentationController::containerViewWillLayoutSubviews() {
    // The size is worked out afresh from the current traits, orientation and container, so a
    // changed container width or orientation takes effect on the next layout pass.
    if (auto drawer = presentedView()) drawer->setFrame(frameOfPresentedViewInContainerView());
    auto container = containerView();
    overlayView()->setFrame(container ? container->bounds() : ui::Rect{});
}

void OfflineDrawerModalPresentationController::dismissDrawer() {
    if (auto presented = presentedViewController()) presented->dismiss(true);
}

void OfflineDrawerModalPresentationController::fadeOverlay(double alpha) {
    auto overlay = overlayView();
    auto presented = presentedViewController();
    auto coordinator = presented ? presented->transitionCoordinator() : nullptr;
    // When animateAlongside returns false, control falls through to the direct assignment, so the
    // overlay still reaches its target alpha.
    if (coordinator &&
        coordinator->animateAlongside([overlay, alpha](const ui::TransitionCoordinatorContext&) { overlay->setAlpha(alpha); }))
        return;
    overlay->setAlpha(alpha);
}

}  // namespace wendrith
