// The clear view behind a half sheet: a tap on it, or the screen reader's activate or escape gesture,
// tells its delegate (the presentation controller), which dismisses the sheet.
//
// Ownership: the delegate is held weakly. Thread safety: main thread only.
#pragma once

#include "Drellick/Export.h"
#include "Platform/UI/View.h"

#include <memory>

namespace drellick {

class DrellickBackgroundView;

class DRELLICK_EXPORT DrellickBackgroundViewDelegate {
public:
    virtual ~DrellickBackgroundViewDelegate() = default;
    virtual void didSelectBackgroundView(DrellickBackgroundView& view) = 0;
};

class DRELLICK_EXPORT DrellickBackgroundView : public platform::ui::View {
public:
    using View::View;

    std::weak_ptr<DrellickBackgroundViewDelegate> delegate;

    void didInit() override;
    // Clear background, an accessibility element with the button trait, and a tap recogniser whose action
    // is backgroundViewTapped ("backgroundViewTapped").
    virtual void commonInit();
    // Tells the delegate, when it is still there.
    virtual void backgroundViewTapped();
    // As a tap; true, also without a delegate.
    bool accessibilityActivate() override;
    bool accessibilityPerformEscape() override;
    std::string debugName() const override { return "DrellickBackgroundView"; }
};

}  // namespace drellick
