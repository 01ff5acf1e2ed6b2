/*
 * Gives a half sheet its default geometry and decides whether a drag belongs to the sheet or to
 * its table. The scroll and touch operations write the ignore-drag flag and the last offset
 * through the implementer's accessors, and shouldIgnoreHalfSheetPaning() reads the flag back.
 */
#include "Drellick/Presentable/DrellickPresentable.h"

#include "Drellick/Presentable/DrellickHeaderView.h"
#include "Platform/UI/TableView.h"

namespace drellick {

namespace ui = platform::ui;

ui::Rect DrellickPresentable::halfSheetFrame(double ratio) {
    const ui::Rect bounds = view()->bounds();
    const double height = bounds.size.height;
    // For a view 800 high, a ratio of 0.5 puts the top edge at 400 and 0.8 puts it at 160.
    return {{0, height - height * ratio}, {bounds.size.width, height}};
}

bool DrellickPresentable::shouldIgnoreHalfSheetPaning() { return shouldIgnoreDrag(); }

void DrellickPresentable::didChangeToSize(DrellickPresentationSize size) {
    if (auto tableView = table()) tableView->isScrollEnabled = size == DrellickPresentationSize::full;
    if (auto* update = dynamic_cast<DrellickUpdate*>(this)) update->updateSize(size);
}

std::shared_ptr<DrellickHeaderView> DrellickPresentable::halfSheetHeaderView(const std::string& title) {
    return ui::make<DrellickHeaderView>(title);
}

double DrellickPresentable::halfSheetHeaderViewHeight() { return 51.0; }

double DrellickPresentable::halfSheetViewInitialHeight() { return 0.5; }

void DrellickPresentable::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // An offset of 0 or less, as when the table is pulled past its top, gives the drag back to the
    // sheet.
    setShouldIgnoreDrag(scrollView.contentOffset().y > 0);
}

void DrellickPresentable::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    setLastScrollOffset(scrollView.contentOffset());
    // Cleared although the table may rest scrolled down; the stored offset lets shouldReceive()
    // set the flag again at the next touch.
    setShouldIgnoreDrag(false);
}

bool DrellickPresentable::shouldReceive(ui::GestureRecognizer&, const ui::Touch& touch) {
    const ui::Rect fullFrame = halfSheetFrame(0.8);
    auto touched = touch.view.lock();
    auto tableView = table();
    // The frames are compared exactly, so a sheet at half size or part way through a move does not
    // match.
    if (touched && tableView && touched->isDescendant(*tableView) && lastScrollOffset().y > 0 &&
        view()->frame() == fullFrame) {
        setShouldIgnoreDrag(true);
    }
    return true;
}

}  // namespace drellick
