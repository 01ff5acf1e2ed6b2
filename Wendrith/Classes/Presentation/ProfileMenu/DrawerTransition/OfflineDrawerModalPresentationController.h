// The presentation of the profile drawer: the drawer's frame at the container's left edge (its width a
// share of the container's, by size classes and device orientation; its height the container's), and the
// black overlay behind it that fades to 0.5 alongside the presentation and back to 0 alongside the
// dismissal. A tap or left swipe on the overlay, or a left swipe on the drawer, closes the drawer.
//
// Ownership: owned by the platform while the presentation lasts; owns its overlay, which refers back to it
// weakly. Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/TraitCollection.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/DrawerTransition/OfflineDrawerOverlayView.h"
#include "Wendrith/Export.h"

#include <memory>

namespace platform::ui {
enum class DeviceOrientation : uint8_t;
}

namespace wendrith {

struct OverlayConstants {
    // The overlay's colour: black, made once.
    static const platform::ui::Color& backgroundColor();
};

// The drawer's size for a parent of `parentSize`: 0.39 (portrait or upside down) or 0.29 (any other
// orientation) of the parent's width when both size classes are regular, else 0.85; the parent's height.
WENDRITH_EXPORT platform::ui::Size drawerSize(const platform::ui::TraitCollection& traits,
                                              platform::ui::DeviceOrientation orientation,
                                              platform::ui::Size parentSize);

class WENDRITH_EXPORT OfflineDrawerModalPresentationController : public platform::ui::PresentationController,
                                                                 public OfflineDrawerOverlayDelegate {
public:
    using PresentationController::PresentationController;

    // Made on first use: black, alpha 0, with this controller as its delegate.
    std::shared_ptr<OfflineDrawerOverlayView> overlayView();

    // Origin (0, 0) and the size of sizeForChildContentContainer for the container's size; the zero
    // rectangle without a container.
    platform::ui::Rect frameOfPresentedViewInContainerView() const override;
    // drawerSize() with this controller's traits and the device's orientation; the child is not read.
    platform::ui::Size sizeForChildContentContainer(const platform::ui::ViewController& child,
                                                    platform::ui::Size parentSize) const override;
    void presentationTransitionWillBegin() override;
    void dismissalTransitionWillBegin() override;
    // Re-applies the drawer's frame and stretches the overlay over the container.
    void containerViewWillLayoutSubviews() override;
    // Asks the presented controller to dismiss itself, animated.
    void dismissDrawer() override;

private:
    // Sets the overlay's alpha alongside the presented controller's transition, or at once without one.
    void fadeOverlay(double alpha);

    std::shared_ptr<OfflineDrawerOverlayView> overlayView_;
};

}  // namespace wendrith
