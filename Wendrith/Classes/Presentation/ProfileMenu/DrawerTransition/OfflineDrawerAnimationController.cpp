/*
 * Moves the drawer's view between a frame left of the container and its resting frame; the
 * direction given at construction decides which controller is moved, which frame comes first and
 * which curve is used.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerAnimationController.h"

#include "Platform/UI/Animation.h"
#include "Platform/UI/TransitionContext.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

namespace wendrith {

namespace ui = platform::ui;

ui::Seconds OfflineDrawerAnimationController::transitionDuration(const ui::TransitionContext*) const {
    return ui::Seconds{0.2};
}

void OfflineDrawerAnimationController::animateTransition(std::shared_ptr<ui::TransitionContext> context) {
    const bool opening = direction_ == TransitionDirection::open;
    auto drawer = context->viewController(opening ? ui::TransitionKey::to : ui::TransitionKey::from);
    if (!drawer) {
        context->completeTransition(false);
        return;
    }
    auto view = drawer->view();
    if (opening) context->containerView()->addSubview(view);
    const ui::Rect initial = context->initialFrame(*drawer);
    const ui::Rect final = context->finalFrame(*drawer);
    // For a drawer 320 wide and 700 high resting at (0, 0), opening runs from x = -320 to 0 and
    // closing from 0 to -320.
    const ui::Rect start = opening ? ui::Rect{{-final.size.width, 0}, final.size} : initial;
    const ui::Rect end = opening ? final : ui::Rect{{-initial.size.width, 0}, final.size};
    // Set before the animation starts, so that the slide begins at this frame.
    view->setFrame(start);
    // The completion holds the context by shared pointer, so it still exists when the result is
    // reported.
    ui::animate(
        transitionDuration(context.get()), ui::Seconds{0},
        opening ? ui::AnimationOptions::curveEaseIn : ui::AnimationOptions::curveEaseOut,
        [view, end] { view->setFrame(end); },
        [context](bool finished) { context->completeTransition(finished); });
}

}  // namespace wendrith
