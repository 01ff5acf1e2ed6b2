/*
 * Gives the defaults a custom presentation controller starts from: the presented view fills the
 * container, child content gets the size it is offered, and the transition and layout hooks do
 * nothing. Frame and traits are read from the container view and fall back to default values while
 * there is none.
 */
#include "Platform/UI/PresentationController.h"

#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

namespace platform::ui {

bool AdaptivePresentationControllerDelegate::presentationControllerShouldDismiss(PresentationController&) {
    return true;
}
void AdaptivePresentationControllerDelegate::presentationControllerWillDismiss(PresentationController&) {}
void AdaptivePresentationControllerDelegate::presentationControllerDidDismiss(PresentationController&) {}

PresentationController::PresentationController(std::shared_ptr<ViewController> presented,
                                               std::shared_ptr<ViewController> presenting)
    : presented_(presented), presenting_(presenting) {}

PresentationController::~PresentationController() = default;

std::shared_ptr<View> PresentationController::presentedView() const {
    // The local shared pointer keeps the controller alive across the call to view(); a controller
    // that is already gone gives a null view.
    auto presented = presentedViewController();
    return presented ? presented->view() : nullptr;
}

Rect PresentationController::frameOfPresentedViewInContainerView() const {
    return containerView_ ? containerView_->bounds() : Rect{};
}

Size PresentationController::sizeForChildContentContainer(const ViewController&, Size parentSize) const {
    return parentSize;
}

void PresentationController::presentationTransitionWillBegin() {}
void PresentationController::presentationTransitionDidEnd(bool) {}
void PresentationController::dismissalTransitionWillBegin() {}
void PresentationController::dismissalTransitionDidEnd(bool) {}
void PresentationController::containerViewWillLayoutSubviews() {}
void PresentationController::containerViewDidLayoutSubviews() {}

TraitCollection PresentationController::traitCollection() const {
    return containerView_ ? containerView_->traitCollection() : TraitCollection{};
}

bool PresentationController::isUserDismissible() const {
    auto presented = presentedViewController();
    // All three conditions must hold: a sheet whose controller sets isModalInPresentation is not
    // dismissible, and neither is a presentation whose controller is gone.
    return presented && isSheetStyle(presented->modalPresentationStyle()) && !presented->isModalInPresentation;
}

void PresentationController::viewWillTransition(Size, TransitionCoordinator&) {}

}  // namespace platform::ui
