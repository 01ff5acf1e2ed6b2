/*
 * Turns touch gestures and screen reader actions into one request to close the drawer. The
 * recognisers set up in didInit and both accessibility overrides end in selectOverlay, which calls
 * the delegate if it can still be locked.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerOverlayView.h"

#include "Platform/UI/GestureRecognizer.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/MainBundleText.h"

namespace wendrith {

namespace ui = platform::ui;

void OfflineDrawerOverlayView::didInit() {
    View::didInit();
    setTranslatesAutoresizingMaskIntoConstraints(false);
    accessibility().isElement = true;
    accessibility().traits = ui::AccessibilityTraits::button;
    accessibility().identifier = "closeProfileMenu";
    accessibility().label = mainBundleText("CLOSE_PROFILE_MENU_BUTTON_LABEL");

    // Both recognisers share this action. It captures the view weakly because the view keeps its
    // recognisers, and a strong capture would form a cycle that keeps the view alive.
    auto action = [weak = weak_from_this()](ui::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<OfflineDrawerOverlayView>(weak.lock())) self->selectOverlay();
    };
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(action, "selectOverlay");
    addGestureRecognizer(std::move(tap));
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->direction = ui::SwipeGestureRecognizer::left;
    swipe->addTarget(action, "selectOverlay");
    addGestureRecognizer(std::move(swipe));
}

void OfflineDrawerOverlayView::selectOverlay() {
    if (auto target = delegate.lock()) target->dismissDrawer();
}

bool OfflineDrawerOverlayView::accessibilityActivate() {
    selectOverlay();
    return true;
}

// Escape takes the same path as activation, so it too reports true whether or not a delegate was
// told.
bool OfflineDrawerOverlayView::accessibilityPerformEscape() { return accessibilityActivate(); }

}  // namespace wendrith
