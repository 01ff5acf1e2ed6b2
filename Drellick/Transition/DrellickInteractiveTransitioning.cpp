/*
 * Turns pan events into sheet positions and, at release, into a resting size or a dismissal.
 * onPan() sends movements to onPanMoved() and releases to updateTransitioning(), which ends in
 * animate(), dismissPresented() or both. Between events the object carries the state, the last
 * direction and the last progress. The recogniser's translation is zeroed after each applied
 * movement, so an event adds only what is new since the one before.
 */
#include "Drellick/Transition/DrellickInteractiveTransitioning.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace drellick {

namespace ui = platform::ui;

// Building happens in two steps because the recogniser's action captures weak_from_this(), which
// is empty until a shared_ptr owns the object. Creating the recogniser in the constructor would
// leave it with an action that never reaches onPan(). The controller must not be null.
std::shared_ptr<DrellickInteractiveTransitioning> DrellickInteractiveTransitioning::make(
    std::shared_ptr<DrellickPresentable> presentedViewController, DrellickTransitionState intialState) {
    std::shared_ptr<DrellickInteractiveTransitioning> transition(
        new DrellickInteractiveTransitioning(presentedViewController, intialState));
    auto recognizer = transition->panGestureRecognizer();
    presentedViewController->view()->addGestureRecognizer(recognizer);
    // The controller answers the gesture questions, so its shouldReceive() can mark a drag as
    // ignored before the pan begins.
    recognizer->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(presentedViewController);
    return transition;
}

DrellickInteractiveTransitioning::DrellickInteractiveTransitioning(
    std::shared_ptr<DrellickPresentable> presentedViewController, DrellickTransitionState intialState)
    : fullSizedFrame(presentedViewController->halfSheetFrame(0.8)),
      currentState(intialState),
      viewController_(presentedViewController) {}

// The action holds this object weakly because this object owns the recogniser; a strong capture
// would form a cycle and neither would be freed.
std::shared_ptr<ui::PanGestureRecognizer> DrellickInteractiveTransitioning::panGestureRecognizer() {
    if (!panGestureRecognizer_) {
        panGestureRecognizer_ = std::make_shared<ui::PanGestureRecognizer>();
        panGestureRecognizer_->addTarget(
            [weak = weak_from_this()](ui::GestureRecognizer&) {
                if (auto self = weak.lock()) self->onPan();
            },
            "onPan");
    }
    return panGestureRecognizer_;
}

// For a view 844 high with its full-size top at 168.8 the limit is 168.8 + 422 = 590.8. The
// fallback without a controller is not cached, only a value computed from a real height is.
double DrellickInteractiveTransitioning::maxViewCenterY() {
    if (maxViewCenterY_) return *maxViewCenterY_;
    auto viewController = viewController_.lock();
    if (!viewController) return fullSizedFrame.origin.y;
    maxViewCenterY_ = fullSizedFrame.origin.y + viewController->view()->frame().size.height / 2;
    return *maxViewCenterY_;
}

float DrellickInteractiveTransitioning::progress() const {
    auto viewController = viewController_.lock();
    if (!viewController) return 0.0f;
    const ui::Rect frame = viewController->view()->frame();
    // A sheet at half, with its top at 422, gives (422 - 168.8) / 844 = 0.3.
    const float p = static_cast<float>((frame.origin.y - fullSizedFrame.origin.y) / frame.size.height);
    // A zero height at the full-size top gives 0 / 0, and clamp would let the NaN through, so it
    // is caught first. Infinity needs no such step, as clamp turns it into 1.
    if (std::isnan(p)) return 0.0f;
    return std::clamp(p, 0.0f, 1.0f);
}

void DrellickInteractiveTransitioning::onPan() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto viewController = viewController_.lock();
    if (!viewController) return;
    auto& recognizer = *panGestureRecognizer();
    const auto recognizerView = recognizer.view();
    const double translationY = recognizer.translation(recognizerView.get()).y;
    // Measured before the sheet moves, so the state and lastProgress describe where this event
    // found the sheet, not where it left it.
    const float p = progress();
    switch (recognizer.state()) {
        case ui::GestureState::began:
        case ui::GestureState::changed:
            if (viewController->shouldIgnoreHalfSheetPaning()) {
                // Discards the distance covered while the table scrolls; otherwise the sheet would
                // jump by all of it once pans count again.
                recognizer.setTranslation({}, recognizerView.get());
                return;
            }
            onPanMoved(*viewController, p, translationY);
            lastProgress = p;
            return;
        case ui::GestureState::ended:
        case ui::GestureState::cancelled:
            // A cancelled gesture settles just like a finished one, so the sheet is not left
            // between two sizes.
            updateTransitioning(currentState, swipeGestureDirection, viewController, {});
            lastProgress = p;
            return;
        default: lastProgress = p; return;
    }
}

void DrellickInteractiveTransitioning::onPanMoved(DrellickPresentable& viewController, float p, double translationY) {
    if (currentState == DrellickTransitionState::full) {
        // The translation is deliberately left in the recogniser here, so the next event moves the
        // sheet by the whole distance since the start. Upward movement at full changes nothing.
        if (translationY > 0) currentState = DrellickTransitionState::closeToFull;
        return;
    }
    auto& recognizer = *panGestureRecognizer();
    auto view = viewController.view();
    // A velocity of exactly 0 counts as up, so a finger that rests before lifting sends the sheet
    // to full.
    swipeGestureDirection =
        recognizer.velocity(view.get()).y > 0 ? DrellickSwipeGestureDirection::down : DrellickSwipeGestureDirection::up;
    currentState = stateForProgress(p);
    const ui::Point center = view->center();
    // y grows downward, so max() stops the sheet from rising above its full-size position while
    // leaving downward movement unlimited.
    view->setCenter({center.x, std::max(center.y + translationY, maxViewCenterY())});
    recognizer.setTranslation({}, recognizer.view().get());
}

// More than a query: when it answers true it has also zeroed the recogniser's translation.
bool DrellickInteractiveTransitioning::shouldIgnoreDragging() {
    auto viewController = viewController_.lock();
    if (!viewController || !viewController->shouldIgnoreHalfSheetPaning()) return false;
    auto& recognizer = *panGestureRecognizer();
    recognizer.setTranslation({}, recognizer.view().get());
    return true;
}

void DrellickInteractiveTransitioning::dismissPresented(const std::shared_ptr<DrellickPresentable>& viewController,
                                                        const Completion& completion) {
    // The dismissal reports no result of its own, so the completion is given true; an empty
    // completion is allowed.
    viewController->dismiss(true, [completion] {
        if (completion) completion(true);
    });
}

void DrellickInteractiveTransitioning::updateTransitioning(DrellickTransitionState,
                                                           DrellickSwipeGestureDirection direction,
                                                           const std::shared_ptr<DrellickPresentable>& viewController,
                                                           Completion completion) {
    switch (direction) {
        // The state argument is unnamed and has no effect; the stored currentState is used
        // instead.
        case DrellickSwipeGestureDirection::unknown: updateTransitioning(currentState, std::move(completion)); return;
        case DrellickSwipeGestureDirection::up:
            animate(DrellickConstants::animateToSizeDuration, viewController, 0.8, std::move(completion));
            viewController->didChangeToSize(DrellickPresentationSize::full);
            return;
        case DrellickSwipeGestureDirection::down:
            // The caller's completion goes to the dismissal alone and the move to half gets an
            // empty one, so it runs once although two things are started.
            dismissPresented(viewController, completion);
            // Stops a new drag from taking hold of the sheet while it closes. Nothing in this
            // class enables the recogniser again, so the next presentation needs a new object.
            panGestureRecognizer()->setEnabled(false);
            animate(DrellickConstants::animateToSizeDuration, viewController, 0.5, {});
            viewController->didChangeToSize(DrellickPresentationSize::half);
            return;
    }
}

// Without a controller the request is dropped and the completion with it. A sheet close to full is
// settled at 0.8, just like one already there.
void DrellickInteractiveTransitioning::updateTransitioning(DrellickTransitionState state, Completion completion) {
    auto viewController = viewController_.lock();
    if (!viewController) return;
    switch (state) {
        case DrellickTransitionState::empty: dismissPresented(viewController, completion); return;
        case DrellickTransitionState::half:
            animate(DrellickConstants::animateToSizeDuration, viewController, 0.5, std::move(completion));
            viewController->didChangeToSize(DrellickPresentationSize::half);
            return;
        case DrellickTransitionState::closeToFull:
        case DrellickTransitionState::full:
            animate(DrellickConstants::animateToSizeDuration, viewController, 0.8, std::move(completion));
            viewController->didChangeToSize(DrellickPresentationSize::full);
            return;
    }
}

void DrellickInteractiveTransitioning::animate(double duration,
                                               const std::shared_ptr<DrellickPresentable>& viewController, double ratio,
                                               Completion completion) {
    ui::animateSpring(
        ui::Seconds{duration}, ui::Seconds{0}, ui::Spring{DrellickConstants::dampingRatio, DrellickConstants::velocity},
        ui::AnimationOptions::allowUserInteraction | ui::AnimationOptions::curveLinear,
        [viewController, ratio] { viewController->view()->setFrame(viewController->halfSheetFrame(ratio)); },
        std::move(completion));
}

DrellickSwipeGestureDirection DrellickInteractiveTransitioning::swipeGestureDirectionFor(float p) const {
    if (!lastProgress) return DrellickSwipeGestureDirection::unknown;
    // Both comparisons are strict. With a last progress of 0.30, 0.34 is down, 0.26 is up and 0.32
    // stays unknown.
    if (p > *lastProgress + DrellickConstants::powerSwipeDelta) return DrellickSwipeGestureDirection::down;
    if (*lastProgress - DrellickConstants::powerSwipeDelta > p) return DrellickSwipeGestureDirection::up;
    return DrellickSwipeGestureDirection::unknown;
}

DrellickSwipeGestureDirection DrellickInteractiveTransitioning::swipeDirection(
    ui::PanGestureRecognizer& recognizer) const {
    auto viewController = viewController_.lock();
    // Velocity is measured in the coordinates of a view, so the recogniser's own view takes over
    // once the controller is gone.
    const auto view = viewController ? viewController->view() : recognizer.view();
    return recognizer.velocity(view.get()).y > 0 ? DrellickSwipeGestureDirection::down
                                                 : DrellickSwipeGestureDirection::up;
}

}  // namespace drellick
