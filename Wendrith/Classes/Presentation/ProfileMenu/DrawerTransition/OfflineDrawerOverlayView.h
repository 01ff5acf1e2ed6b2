// The dimmed area beside the profile drawer. A tap or a left swipe on it, or the screen reader's activate
// or escape gesture, asks its delegate (the drawer's presentation controller) to close the drawer; a right
// swipe does nothing. It is one accessibility element, a button identified "closeProfileMenu".
//
// Ownership: the delegate is held weakly. Thread safety: main thread only.
#pragma once

#include "Platform/UI/View.h"
#include "Wendrith/Export.h"

#include <memory>
#include <string>

namespace wendrith {

class WENDRITH_EXPORT OfflineDrawerOverlayDelegate {
public:
    virtual ~OfflineDrawerOverlayDelegate() = default;
    virtual void dismissDrawer() = 0;
};

class WENDRITH_EXPORT OfflineDrawerOverlayView : public platform::ui::View {
public:
    using View::View;

    std::weak_ptr<OfflineDrawerOverlayDelegate> delegate;

    // Sets up accessibility and the tap and left-swipe recognisers.
    void didInit() override;
    // Tells the delegate, when it is still there.
    void selectOverlay();
    // As a tap; true, also without a delegate.
    bool accessibilityActivate() override;
    bool accessibilityPerformEscape() override;
    std::string debugName() const override { return "OfflineDrawerOverlayView"; }
};

}  // namespace wendrith
