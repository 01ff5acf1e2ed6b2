// What a presenter installs to show a DrellickPresentable as a half sheet: it supplies the sheet's
// presentation controller and owns the sheet's drag (dismissInteractive, made at once, which loads the
// presented view). It supplies no animators, so the platform's own animations apply and no dismissal
// waits on the drag. The presenter keeps the delegate alive (a controller holds it weakly) and needs a new
// one for each presentation.
//
// Ownership: holds the drag strongly, and the presented and presenting controllers weakly: a presenter that
// keeps the delegate (the action bar, the floating button) lives in the presenting controller's view, and
// the platform keeps the presented controller alive while it is presented.
// Thread safety: main thread only.
#pragma once

#include "Drellick/Export.h"
#include "Drellick/Presentable/DrellickPresentable.h"
#include "Drellick/Transition/DrellickInteractiveTransitioning.h"
#include "Platform/UI/Transitioning.h"

#include <memory>

namespace drellick {

class DRELLICK_EXPORT DrellickTransitioningDelegate : public platform::ui::TransitioningDelegate {
public:
    DrellickTransitioningDelegate(std::shared_ptr<DrellickPresentable> presented,
                                  std::shared_ptr<platform::ui::ViewController> presenting);

    // Null once the controller is gone.
    std::shared_ptr<DrellickPresentable> presented() const { return presented_.lock(); }
    std::shared_ptr<platform::ui::ViewController> presenting() const { return presenting_.lock(); }
    const std::shared_ptr<DrellickInteractiveTransitioning>& dismissInteractive() const { return dismissInteractive_; }

    // A DrellickModalPresentationController opening at 0.8 while the screen reader runs, else at the
    // smaller of 0.5 and the sheet's halfSheetViewInitialHeight(); `source` is not used. The sheet asked is
    // presented() (or `presented`, should that be gone); null, leaving the platform's default, when
    // neither is a DrellickPresentable.
    std::shared_ptr<platform::ui::PresentationController> presentationController(
        std::shared_ptr<platform::ui::ViewController> presented,
        std::shared_ptr<platform::ui::ViewController> presenting,
        std::shared_ptr<platform::ui::ViewController> source) override;
    // Always dismissInteractive.
    std::shared_ptr<platform::ui::InteractiveTransitioning> interactionControllerForDismissal(
        platform::ui::AnimatedTransitioning& animator) override;

private:
    std::weak_ptr<DrellickPresentable> presented_;
    std::weak_ptr<platform::ui::ViewController> presenting_;
    std::shared_ptr<DrellickInteractiveTransitioning> dismissInteractive_;
};

}  // namespace drellick
