/*
 * Supplies the presentation controller for a half sheet and the interactive transition for its
 * dismissal. The transition is made once, at construction, and handed out for each dismissal,
 * whereas each presentation gets a new controller.
 */
#include "Drellick/Presentation/DrellickTransitioningDelegate.h"

#include "Drellick/Presentation/DrellickModalPresentationController.h"
#include "Platform/UI/Application.h"

#include <algorithm>

namespace drellick {

namespace ui = platform::ui;

DrellickTransitioningDelegate::DrellickTransitioningDelegate(std::shared_ptr<DrellickPresentable> presented,
                                                             std::shared_ptr<ui::ViewController> presenting)
    : presented_(presented),
      presenting_(std::move(presenting)),
      dismissInteractive_(DrellickInteractiveTransitioning::make(presented, DrellickTransitionState::half)) {}

std::shared_ptr<ui::PresentationController> DrellickTransitioningDelegate::presentationController(
    std::shared_ptr<ui::ViewController> presented, std::shared_ptr<ui::ViewController> presenting,
    std::shared_ptr<ui::ViewController>) {
    auto sheet = presented_.lock();
    // When the original sheet is gone, the controller being presented may stand in; if it is not a
    // DrellickPresentable, there is no custom presentation.
    if (!sheet) sheet = std::dynamic_pointer_cast<DrellickPresentable>(presented);
    if (!sheet) return nullptr;
    // With VoiceOver running the sheet opens at 0.8, the ratio of the full size. Otherwise its own
    // wish is capped at half: 0.3 stays 0.3, and 0.7 becomes 0.5.
    const double initialHeight = ui::Application::shared().accessibility().isVoiceOverRunning()
                                     ? 0.8
                                     : std::min(0.5, sheet->halfSheetViewInitialHeight());
    // The label can still be read although presented is moved from, as sheet is a separate owning
    // pointer.
    return std::make_shared<DrellickModalPresentationController>(
        std::move(presented), std::move(presenting), initialHeight, sheet->backgroundViewAccessibilityLabel());
}

std::shared_ptr<ui::InteractiveTransitioning> DrellickTransitioningDelegate::interactionControllerForDismissal(
    ui::AnimatedTransitioning&) {
    return dismissInteractive_;
}

}  // namespace drellick
