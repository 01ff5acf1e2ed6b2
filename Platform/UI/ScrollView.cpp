/*
 * Keeps the content offset and reports its changes; scrollRectToVisible also goes through
 * setContentOffset, so an unchanged offset stays silent on both routes.
 */
#include "Platform/UI/ScrollView.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/RefreshControl.h"

namespace platform::ui {

void ScrollViewDelegate::scrollViewDidScroll(ScrollView&) {}
void ScrollViewDelegate::scrollViewWillBeginDragging(ScrollView&) {}
void ScrollViewDelegate::scrollViewDidEndDragging(ScrollView&, bool) {}
void ScrollViewDelegate::scrollViewDidEndDecelerating(ScrollView&) {}

void ScrollView::setContentOffset(Point offset, bool) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (offset == contentOffset_) return;
    contentOffset_ = offset;
    // The subclass hook runs before the delegate is told, so the delegate finds the shown content
    // already matching the new offset.
    visibleRectDidChange();
    if (auto told = scrollDelegate()) told->scrollViewDidScroll(*this);
}

namespace {

// The least move of [start, start + length) that shows [low, high).
double leastOffset(double start, double length, double low, double high) {
    // With start 100 and length 50, the range 140 to 170 gives 120, 90 to 110 gives 90, and 110 to
    // 140 keeps 100. A range longer than 50 gives its low edge.
    if (low < start || high - low > length) return low;
    if (high > start + length) return high - length;
    return start;
}

}  // namespace

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const Rect target = rect.standardized();
    const Rect shown = visibleRect();
    setContentOffset({leastOffset(shown.minX(), shown.size.width, target.minX(), target.maxX()),
                      leastOffset(shown.minY(), shown.size.height, target.minY(), target.maxY())},
                     animated);
}

std::shared_ptr<ScrollViewDelegate> ScrollView::scrollDelegate() const { return delegate.lock(); }

void ScrollView::setContentSize(Size size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    contentSize_ = size;
}

void ScrollView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // A control that has since moved to another view is left there.
    if (refreshControl_ && refreshControl_->superview().get() == this) refreshControl_->removeFromSuperview();
    refreshControl_ = std::move(control);
    // Index 0 puts the control behind the other subviews.
    if (refreshControl_) insertSubview(refreshControl_, 0);
}

void ScrollView::visibleRectDidChange() {}

}  // namespace platform::ui
