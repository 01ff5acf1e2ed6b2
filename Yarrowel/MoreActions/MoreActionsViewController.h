// The more-actions sheet: a half sheet listing every action of a record, one row per action with its icon
// and title, under a header titled "Actions". It opens just tall enough for its rows (at most half the
// container; full under the screen reader), its table scrolls only at full, and picking a row dismisses
// the sheet and then reports the row's index to the delegate. Under the screen reader, activating the
// header expands or closes the sheet, and the three-finger scroll pages through the rows.
//
// Ownership: the data source and the delegate are held weakly; the appearance and the image provider
// strongly. Thread safety: main thread only; row icons arrive on the main queue.
#pragma once

#include "Drellick/Presentable/DrellickPresentable.h"
#include "Platform/UI/TableView.h"
#include "Yarrowel/ActionBar/NativeActionBarHostInterfaces.h"
#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Configuration/YarrowelImageProvider.h"
#include "Yarrowel/Export.h"
#include "Yarrowel/MoreActions/NativeActionBarHeaderView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace yarrowel {

class YARROWEL_EXPORT MoreActionsViewController : public drellick::DrellickPresentable,
                                                  public NativeActionBarHeaderViewDelegate,
                                                  public platform::ui::TableViewDataSource,
                                                  public platform::ui::TableViewDelegate {
public:
    MoreActionsViewController(std::shared_ptr<NativeActionBarViewDataSource> dataSource,
                              std::shared_ptr<NativeActionBarViewDelegate> delegate,
                              std::shared_ptr<const YarrowelAppearance> appearance,
                              std::shared_ptr<YarrowelImageProvider> imageProvider);
    // Makes the header, with this controller as its delegate; the view is not loaded.
    void didInit() override;

    std::weak_ptr<NativeActionBarViewDataSource> dataSource;
    std::weak_ptr<NativeActionBarViewDelegate> delegate;
    std::shared_ptr<NativeActionBarHeaderView> header() const { return header_; }
    drellick::DrellickPresentationSize currentPresentationSize = drellick::DrellickPresentationSize::zero;
    // How many rows the visible part of the table holds (measured when the sheet appears).
    int64_t actionsPageSize = 0;
    const std::shared_ptr<const YarrowelAppearance>& appearance() const { return appearance_; }
    const std::shared_ptr<YarrowelImageProvider>& imageProvider() const { return imageProvider_; }

    // The size of the part of the table inside the presenter's view (else this view), at origin (0, 0).
    platform::ui::Rect visibleTableRect();
    // Full: table scrolling on and the header's label "CLOSE_ACTION_BUTTON_LABEL"; otherwise off and
    // "OPEN_FULL_ACTION_BUTTON_LABEL". The background's label follows.
    void didChangeToSize(drellick::DrellickPresentationSize size) override;
    void setupAccessibility();
    void setupConstraints();
    // Grows the sheet to full through its transitioning delegate's drag; nothing with another delegate.
    void expandToFull();
    // Closes the sheet at full, else expands it.
    void didSelectHeaderView(NativeActionBarHeaderView& header) override;

    // The presentable.
    std::shared_ptr<drellick::DrellickHeaderView> halfSheetHeaderView(const std::string& title) override;
    // (rows x 48.5 + header + the key window's bottom inset) / the view's height.
    double halfSheetViewInitialHeight() override;
    std::string backgroundViewAccessibilityLabel() override;
    bool shouldIgnoreDrag() const override { return shouldIgnoreDrag_; }
    void setShouldIgnoreDrag(bool ignore) override { shouldIgnoreDrag_ = ignore; }
    platform::ui::Point lastScrollOffset() const override { return lastScrollOffset_; }
    void setLastScrollOffset(platform::ui::Point offset) override { lastScrollOffset_ = offset; }
    std::shared_ptr<platform::ui::TableView> table() const override { return table_; }

    // The platform.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool accessibilityScroll(platform::ui::AccessibilityScrollDirection direction) override;
    bool shouldReceive(platform::ui::GestureRecognizer& recognizer, const platform::ui::Touch& touch) override;
    bool shouldRecognizeSimultaneously(platform::ui::GestureRecognizer&, platform::ui::GestureRecognizer&) override;
    int numberOfRows(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& tableView,
                                                            platform::ui::IndexPath indexPath) override;
    // Dismisses the sheet; the delegate hears of the row when the dismissal has ended.
    void didSelectRow(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    std::string debugName() const override { return "MoreActionsViewController"; }

private:
    std::shared_ptr<MoreActionsViewController> self();
    void loadIcon(const std::shared_ptr<platform::ui::TableViewCell>& cell, const ActionModel& model);

    std::shared_ptr<platform::ui::TableView> table_;
    platform::ui::Point lastScrollOffset_;
    std::shared_ptr<NativeActionBarHeaderView> header_;
    bool shouldIgnoreDrag_ = false;
    std::shared_ptr<const YarrowelAppearance> appearance_;
    std::shared_ptr<YarrowelImageProvider> imageProvider_;
};

}  // namespace yarrowel
