// The bar of a record's actions: a horizontal row of equally wide entries, one per action of its data
// source, of which at most 4 (6 in a regular-width layout) show at rest; with more actions than that the
// last shown entry becomes More, which opens the more-actions sheet as a half sheet. A tap on another
// entry reports the action's index to the delegate. The joystick drives the selection bubble through the
// bubble operations (their own file).
//
// Layout: constraints are recorded as on the platform; layoutSubviews() also sets the frames they describe
// (entries side by side, each 1/visibleActionSlots() of the width; the bubble centred on its entry), so
// slot arithmetic works on real frames.
//
// Ownership: the delegate, data source and onboarding delegate are held weakly; the appearance and the
// providers strongly, as is the transitioning delegate of the last sheet shown (which refers to the sheet
// and to the presenting controller, whose view holds the bar, weakly). Thread safety: main thread only.
#pragma once

#include "Platform/UI/SelectionFeedbackGenerator.h"
#include "Platform/UI/View.h"
#include "Yarrowel/ActionBar/NativeActionBarHostInterfaces.h"
#include "Yarrowel/ActionBar/NativeActionView.h"
#include "Yarrowel/Configuration/YarrowelConfiguration.h"
#include "Yarrowel/Export.h"
#include "Yarrowel/Utilities/Animation.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::ui {
class LayoutConstraint;
class ScrollView;
}  // namespace platform::ui

namespace drellick {
class DrellickTransitioningDelegate;
}

namespace yarrowel {

class ActionBubble;

class YARROWEL_EXPORT NativeActionBarView : public platform::ui::View, public NativeActionViewDelegate {
public:
    // Calls each of the configuration's factories once; the configuration is not kept.
    NativeActionBarView(platform::ui::Rect frame, const YarrowelConfiguration& configuration);
    void didInit() override;

    std::weak_ptr<NativeActionBarViewDelegate> delegate;
    std::weak_ptr<NativeActionBarViewDataSource> dataSource;
    std::weak_ptr<NativeActionBarOnboardingDelegate> onboardingDelegate;

    const std::shared_ptr<const YarrowelAppearance>& appearance() const { return appearance_; }
    const std::shared_ptr<YarrowelImageProvider>& imageProvider() const { return imageProvider_; }
    const std::shared_ptr<YarrowelMoreActionsPresenterProvider>& moreActionsPresenterProvider() const {
        return moreActionsPresenterProvider_;
    }

    // The index of the More entry: none without a data source or with at most 4 (regular width: 6)
    // actions, else 3 (regular width: 5).
    std::optional<int> moreActionIndex() const;
    // The number of shown actions, plus 0.5 while scrolling is enabled and the bar holds 5 entries or more.
    double visibleActionSlots() const;

    // Rebuilds the entries from the data source (nothing without one) and drops any bubble.
    void reload();
    // Opens the more-actions sheet for these (or, when none, the bar's own) data source and delegate;
    // nothing when either is missing both ways.
    void showMoreActionsHalfSheet(std::shared_ptr<NativeActionBarViewDataSource> source = nullptr,
                                  std::shared_ptr<NativeActionBarViewDelegate> pickDelegate = nullptr);
    const std::vector<std::shared_ptr<NativeActionView>>& getActionViews() const { return actionViews_; }
    std::shared_ptr<ActionBubble> getBubble() const { return bubble_; }
    // The slot under the rectangle's horizontal centre (content coordinates); none when the bar has no
    // width or no slot.
    std::optional<int> indexForFrame(platform::ui::Rect frame) const;

    void didSelectImage(NativeActionView& view) override;
    // Height 73 points, or one pixel when the data source reports no actions; no width.
    platform::ui::Size intrinsicContentSize() const override;
    // Tells the onboarding delegate, then sets the frames the constraints describe.
    void layoutSubviews() override;
    std::string debugName() const override { return "NativeActionBarView"; }

    // What the joystick drives.
    // Makes the entry at moreActionIndex() the More entry (nothing when there is no such entry).
    void markMoreAction();
    // One width constraint per entry: the scroll view's width / visibleActionSlots().
    void updateActionWidths();
    std::shared_ptr<platform::ui::ScrollView> scrollContainer() const { return scrollContainer_; }
    std::shared_ptr<platform::ui::View> containerView() const { return containerView_; }
    std::shared_ptr<platform::ui::View> bottomBorder() const { return bottomBorder_; }
    const std::shared_ptr<drellick::DrellickTransitioningDelegate>& halfSheetTransitioningDelegate() const {
        return halfSheetTransitioningDelegate_;
    }

    // The bubble (NativeActionBarViewBubble.cpp). Slot width w = the bar's width / visibleActionSlots();
    // bubble width 0.95 w, height 0.9 x the bar's height; a step is -1, 0 or +1.
    // Creates the bubble on the first visible slot (one haptic tick), or stretches it by `dx` towards the
    // next entry, snapping there once far enough; nothing without entries or slot width.
    void moveBubble(double dx);
    // Finishes the joystick gesture: true when the entry under an active bubble is being selected (the
    // delegate hears of it after the bounce), false for an idle bubble (it vanishes) or none.
    bool endBubbleMove(double dx, std::function<void()> completion);
    // Hides the bubble where it is and returns every entry to its normal look.
    void idleBubble();
    double bubbleOriginX(ActionBubble& bubble, int step) const;
    // Places the bubble on an entry (clamped to the entries), inverting that entry and returning the others
    // to normal.
    void snapBubble(ActionBubble& bubble, int step, bool haptic, bool animated, std::function<void()> completion);
    double firstVisibleSlotX() const;
    // The last horizontal step, or none (the largest finite double).
    static constexpr double noPreviousX = std::numeric_limits<double>::max();
    double previousX() const { return previousX_; }

private:
    void setUpViews();
    void removeActionViews();
    void addActionViews(NativeActionBarViewDataSource& source);
    void addActionView(const std::shared_ptr<NativeActionView>& view,
                       const std::shared_ptr<NativeActionView>& previous);
    int visibleCount() const;
    std::optional<double> slotWidth() const;
    int entryIndexAt(double x) const;
    // Sets the bubble's frame from its centre constraints (its natural size around its entry's centre).
    void placeBubble();
    void dropBubble();
    void scrollToShow(int index, int step);
    std::vector<Animation> selectionSequence(int index, std::function<void()> completion);

    std::vector<std::shared_ptr<NativeActionView>> actionViews_;
    std::shared_ptr<ActionBubble> bubble_;
    double previousX_ = noPreviousX;
    std::shared_ptr<platform::ui::ScrollView> scrollContainer_;
    std::shared_ptr<platform::ui::View> containerView_, bottomBorder_;
    std::shared_ptr<platform::ui::LayoutConstraint> containerViewTrailingConstraint_;
    platform::ui::SelectionFeedbackGenerator selectionFeedback_;
    std::shared_ptr<drellick::DrellickTransitioningDelegate> halfSheetTransitioningDelegate_;
    std::vector<std::shared_ptr<platform::ui::LayoutConstraint>> actionWidthConstraints_;
    std::shared_ptr<const YarrowelAppearance> appearance_;
    std::shared_ptr<YarrowelImageProvider> imageProvider_;
    std::shared_ptr<YarrowelMoreActionsPresenterProvider> moreActionsPresenterProvider_;
    std::optional<
        std::pair<std::shared_ptr<platform::ui::LayoutConstraint>, std::shared_ptr<platform::ui::LayoutConstraint>>>
        bubbleCenterConstraints_;
};

}  // namespace yarrowel
