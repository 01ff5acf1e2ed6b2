#include "Platform/UI/ScrollView.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/RefreshControl.h"

namespace platform::ui {

void ScrollView::setContentOffset(Point offset, bool) {
    DISPATCH_ASSERT_MAIN_THREAD();
    contentOffset_ = offset;
    visibleRectDidChange();
}

void ScrollView::setContentSize(Size size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    contentSize_ = size;
}

void ScrollView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (refreshControl_ && refreshControl_->superview().get() == this) refreshControl_->removeFromSuperview();
    refreshControl_ = std::move(control);
    if (refreshControl_) insertSubview(refreshControl_, 0);
}

void ScrollView::visibleRectDidChange() {}

}  // namespace platform::ui
