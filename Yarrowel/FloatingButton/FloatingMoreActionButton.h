// A pill-shaped "Actions" button with a shadow that opens the more-actions sheet for its data source and
// delegate; on the host's request it collapses to an icon-only circle (45 points) and expands again
// (116 points), animated.
//
// Ownership: the data source and the delegate are held weakly; the transitioning delegate of the last
// sheet shown strongly (it refers to the sheet and to the presenting controller, whose view holds the
// button, weakly). Thread safety: main thread only.
#pragma once

#include "Platform/UI/Button.h"
#include "Yarrowel/ActionBar/NativeActionBarHostInterfaces.h"
#include "Yarrowel/Configuration/YarrowelConfiguration.h"
#include "Yarrowel/Export.h"

#include <memory>

namespace platform::ui {
class LayoutConstraint;
}

namespace drellick {
class DrellickTransitioningDelegate;
}

namespace yarrowel {

class YARROWEL_EXPORT FloatingMoreActionButton : public platform::ui::Button {
public:
    // Calls the configuration's three factories once each, in order.
    FloatingMoreActionButton(platform::ui::Rect frame, const YarrowelConfiguration& configuration);
    void didInit() override;

    std::weak_ptr<NativeActionBarViewDelegate> delegate;
    std::weak_ptr<NativeActionBarViewDataSource> dataSource;

    // Opens the sheet from the presenter provider's presentingController(); nothing without a data source
    // or a delegate. Also the action of the button's own tap.
    void showMoreActionsHalfSheet();
    // Collapses to the icon: the title fades out over 0.15 s while the width shrinks over 0.3 s.
    void hideTitle(platform::ui::View& parentView);
    // Expands again: the width grows over 0.3 s, then the title fades in over 0.15 s.
    void showTitle(platform::ui::View& parentView);
    // ECEBEA while highlighted, white otherwise.
    void setHighlighted(bool highlighted) override;

    const std::shared_ptr<drellick::DrellickTransitioningDelegate>& halfSheetTransitioningDelegate() const {
        return halfSheetTransitioningDelegate_;
    }
    const std::shared_ptr<platform::ui::LayoutConstraint>& extendedWidthConstraint() const { return extendedWidth_; }
    const std::shared_ptr<platform::ui::LayoutConstraint>& shrunkenWidthConstraint() const { return shrunkenWidth_; }
    std::string debugName() const override { return "FloatingMoreActionButton"; }

private:
    void setUpAppearance();
    void setUpContent();
    void setWidth(bool extended);

    std::shared_ptr<drellick::DrellickTransitioningDelegate> halfSheetTransitioningDelegate_;
    std::shared_ptr<const YarrowelAppearance> appearance_;
    std::shared_ptr<YarrowelImageProvider> imageProvider_;
    std::shared_ptr<YarrowelMoreActionsPresenterProvider> moreActionsPresenterProvider_;
    std::shared_ptr<platform::ui::LayoutConstraint> extendedWidth_, shrunkenWidth_;
};

}  // namespace yarrowel
