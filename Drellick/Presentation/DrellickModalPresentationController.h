// The presentation of a half sheet: the sheet's frame (its top at `initialHeight` of the container's
// height, the full height kept so the lower part runs off screen), rounded top corners, and a clear
// background view behind the sheet that fades to 40 % black alongside the presentation, back to clear
// alongside the dismissal, and dismisses the sheet when tapped. A rotation re-sizes both.
//
// Ownership: owned by the platform while the presentation lasts; owns its background view, which refers
// back to it weakly. Thread safety: main thread only.
#pragma once

#include "Drellick/Export.h"
#include "Drellick/Presentation/DrellickBackgroundView.h"
#include "Platform/UI/PresentationController.h"

#include <memory>
#include <string>

namespace drellick {

class DRELLICK_EXPORT DrellickModalPresentationController : public platform::ui::PresentationController,
                                                            public DrellickBackgroundViewDelegate {
public:
    // Rounds the presented view's top corners at once.
    DrellickModalPresentationController(std::shared_ptr<platform::ui::ViewController> presentedViewController,
                                        std::shared_ptr<platform::ui::ViewController> presenting, double initialHeight,
                                        std::string backgroundViewAccessibilityLabel);

    // Made on first use, with this controller as its delegate and the label as its accessibility label.
    virtual std::shared_ptr<DrellickBackgroundView> backgroundView();
    double initialHeight() const { return initialHeight_; }
    const std::string& backgroundViewAccessibilityLabel() const { return backgroundViewAccessibilityLabel_; }
    // Stores the label and passes it on to the background view (making it when needed).
    virtual void setBackgroundViewAccessibilityLabel(std::string label);

    platform::ui::Rect frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
    void dismissalTransitionWillBegin() override;
    void viewWillTransition(platform::ui::Size size, platform::ui::TransitionCoordinator& coordinator) override;
    // Dismisses the presented controller, animated.
    void didSelectBackgroundView(DrellickBackgroundView& view) override;

private:
    // Replaces the presented view's layer mask with one rounding its top corners by 10 points.
    void roundTopCorners();

    std::shared_ptr<DrellickBackgroundView> backgroundView_;
    double initialHeight_;
    std::string backgroundViewAccessibilityLabel_;
};

}  // namespace drellick
