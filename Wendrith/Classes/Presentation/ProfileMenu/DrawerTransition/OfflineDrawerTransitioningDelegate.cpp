/*
 * Supplies the platform with the objects that make up one drawer transition: a presentation
 * controller for size and overlay, and an animator for each direction. Each call makes a new
 * object, so no transition state is shared through this delegate.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerTransitioningDelegate.h"

#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerAnimationController.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerModalPresentationController.h"

namespace wendrith {

namespace ui = platform::ui;

// The arguments end up in weak pointers, so the strong references passed in are dropped when
// construction ends; this object keeps neither controller alive.
OfflineDrawerTransitioningDelegate::OfflineDrawerTransitioningDelegate(std::shared_ptr<ui::ViewController> presented,
                                                                       std::shared_ptr<ui::ViewController> presenting)
    : presented_(std::move(presented)), presenting_(std::move(presenting)) {}

std::shared_ptr<ui::PresentationController> OfflineDrawerTransitioningDelegate::presentationController(
    std::shared_ptr<ui::ViewController> presented, std::shared_ptr<ui::ViewController> presenting,
    std::shared_ptr<ui::ViewController>) {
    // Built from the controllers passed to this call, not from the stored weak ones, which may
    // have expired.
    return std::make_shared<OfflineDrawerModalPresentationController>(std::move(presented), std::move(presenting));
}

std::shared_ptr<ui::AnimatedTransitioning> OfflineDrawerTransitioningDelegate::animationControllerForPresented(
    std::shared_ptr<ui::ViewController>, std::shared_ptr<ui::ViewController>, std::shared_ptr<ui::ViewController>) {
    // An animator's direction is fixed at construction, so opening and closing need separate ones.
    return std::make_shared<OfflineDrawerAnimationController>(TransitionDirection::open);
}

std::shared_ptr<ui::AnimatedTransitioning> OfflineDrawerTransitioningDelegate::animationControllerForDismissed(
    std::shared_ptr<ui::ViewController>) {
    return std::make_shared<OfflineDrawerAnimationController>(TransitionDirection::close);
}

}  // namespace wendrith
