// What a presenter installs to show a DrellickPresentable as a half sheet: it supplies the sheet's
// presentation controller and owns the sheet's drag (dismissInteractive, made at once, which loads the
// presented view). It supplies no animators, so the platform's own animations apply and no dismissal
// waits on the drag. The presenter keeps the delegate alive (a controller holds it weakly) and needs a new
// one for each presentation.
//
// Ownership: holds the presented and presenting controllers and the drag strongly.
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

    const std::shared_ptr<DrellickPresentable>& presented() const { return presented_; }
    const std::shared_ptr<platform::ui::ViewController>& presenting() const { return presenting_; }
    const std::shared_ptr<DrellickInteractiveTransitioning>& dismissInteractive() const { return dismissInteractive_; }

    // A DrellickModalPresentationController opening at 0.8 while the screen reader runs, else at the
    // smaller of 0.5 and the sheet's halfSheetViewInitialHeight(); `source` is not used.
    std::shared_ptr<platform::ui::PresentationController> presentationController(
        std::shared_ptr<platform::ui::ViewController> presented,
        std::shared_ptr<platform::ui::ViewController> presenting,
        std::shared_ptr<platform::ui::ViewController> source) override;
    // Always dismissInteractive.
    std::shared_ptr<platform::ui::InteractiveTransitioning> interactionControllerForDismissal(
        platform::ui::AnimatedTransitioning& animator) override;

private:
    std::shared_ptr<DrellickPresentable> presented_;
    std::shared_ptr<platform::ui::ViewController> presenting_;
    std::shared_ptr<DrellickInteractiveTransitioning> dismissInteractive_;
};

}  // namespace drellick
