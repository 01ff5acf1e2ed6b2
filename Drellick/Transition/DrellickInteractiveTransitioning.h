// The drag of a half sheet: a pan recogniser on the presented controller's view moves the sheet with the
// finger, classifies where it is (currentState), remembers the direction of the last movement, and when
// the finger lifts settles the sheet at full or half, or dismisses it. Made by the transitioning delegate
// (make() attaches the recogniser at once, loading the presented view); the more-actions sheet also calls
// animate() to move the sheet itself.
//
// Ownership: refers to the presented controller weakly (the platform keeps it alive while presented; once it
// is gone the drag does nothing); the recogniser (owned by the view) refers back to this object weakly.
// Thread safety: main thread only.
#pragma once

#include "Drellick/Export.h"
#include "Drellick/Presentable/DrellickPresentable.h"
#include "Drellick/Transition/DrellickTransitionState.h"
#include "Platform/UI/PercentDrivenInteractiveTransition.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {
class PanGestureRecognizer;
}

namespace drellick {

class DRELLICK_EXPORT DrellickInteractiveTransitioning
    : public platform::ui::PercentDrivenInteractiveTransition,
      public std::enable_shared_from_this<DrellickInteractiveTransitioning> {
public:
    using Completion = std::function<void(bool finished)>;

    // Made in state `intialState`, with the full-size frame measured now and the pan recogniser attached
    // to the controller's view (whose gesture delegate the controller becomes).
    static std::shared_ptr<DrellickInteractiveTransitioning> make(
        std::shared_ptr<DrellickPresentable> presentedViewController, DrellickTransitionState intialState);
    virtual ~DrellickInteractiveTransitioning() = default;

    // Null once the controller is gone.
    std::shared_ptr<DrellickPresentable> viewController() const { return viewController_.lock(); }
    platform::ui::Rect fullSizedFrame;
    DrellickTransitionState currentState;
    DrellickSwipeGestureDirection swipeGestureDirection = DrellickSwipeGestureDirection::unknown;
    std::optional<float> lastProgress;
    // Made on first use; its action is onPan ("onPan").
    std::shared_ptr<platform::ui::PanGestureRecognizer> panGestureRecognizer();
    // The smallest centre y a drag may move the view to (its centre at the full-size frame); fixed on first
    // use (the full-size frame's y while the controller is gone).
    double maxViewCenterY();

    // The recogniser's action: moves the sheet while the finger moves, settles it when the finger lifts;
    // nothing once the controller is gone.
    virtual void onPan();
    // True (the translation reset) while the presented controller ignores pans.
    virtual bool shouldIgnoreDragging();
    // Settles by the direction of the last movement: up -> full, down -> dismiss (and half, with the
    // recogniser disabled for good), unknown -> by the stored state. The completion runs once: after the
    // settling animation, or after the dismissal (with true) when the sheet closes.
    virtual void updateTransitioning(DrellickTransitionState state, DrellickSwipeGestureDirection direction,
                                     const std::shared_ptr<DrellickPresentable>& viewController, Completion completion);
    // Settles by `state`: empty dismisses, half -> 0.5, close to full and full -> 0.8. Nothing (the
    // completion not run) once the controller is gone.
    virtual void updateTransitioning(DrellickTransitionState state, Completion completion);
    // One spring animation (damping 0.6, velocity 0.8, allow-user-interaction and linear) of the view's
    // frame to halfSheetFrame(ratio).
    virtual void animate(double duration, const std::shared_ptr<DrellickPresentable>& viewController, double ratio,
                         Completion completion);
    // down when p is above lastProgress by more than 0.03, up when below by more, else (or without a last
    // progress) unknown.
    virtual DrellickSwipeGestureDirection swipeGestureDirectionFor(float progress) const;
    // down when the recogniser's vertical velocity (in the controller's view, or the recogniser's own once
    // the controller is gone) is above 0, else up.
    virtual DrellickSwipeGestureDirection swipeDirection(platform::ui::PanGestureRecognizer& recognizer) const;

protected:
    DrellickInteractiveTransitioning(std::shared_ptr<DrellickPresentable> presentedViewController,
                                     DrellickTransitionState intialState);

private:
    // The sheet's position as a progress from the full-size frame (0) to the bottom (1); 0 without the
    // controller.
    float progress() const;
    void onPanMoved(DrellickPresentable& viewController, float progress, double translationY);
    void dismissPresented(const std::shared_ptr<DrellickPresentable>& viewController, const Completion& completion);

    std::weak_ptr<DrellickPresentable> viewController_;
    std::shared_ptr<platform::ui::PanGestureRecognizer> panGestureRecognizer_;
    std::optional<double> maxViewCenterY_;
};

}  // namespace drellick
