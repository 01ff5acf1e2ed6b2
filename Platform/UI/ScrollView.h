// A view that shows a part of a larger content: the content offset says which part. Nothing scrolls by
// itself: code, tests and the driver set the offset. The visible part is the view's bounds moved by the
// offset.
//
// A scroll view may carry a refresh control (the pull-to-refresh control), held as one of its subviews.
//
// The delegate (held weakly) hears of every change of the content offset (scrollViewDidScroll) and of the
// user's drags, which the test driver's scroll() makes: willBeginDragging, the offset change,
// didEndDragging, then didEndDecelerating when the drag let the content coast.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <memory>

namespace platform::ui {

class RefreshControl;
class ScrollView;

class PLATFORM_UI_EXPORT ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView);
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView);
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate);
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView);
};

class PLATFORM_UI_EXPORT ScrollView : public View {
public:
    using View::View;

    Point contentOffset() const { return contentOffset_; }
    // Moves the visible part and, when it moved, tells the delegate; `animated` is recorded nowhere
    // (nothing moves by itself).
    void setContentOffset(Point offset, bool animated = false);
    // Moves the visible part by the least change that shows `rect` (standardised first); where the rect is
    // larger than the view, its top or left edge is shown.
    void scrollRectToVisible(Rect rect, bool animated);
    // The content's size; the offset is not limited by it.
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    // The bounds moved by the content offset: the part of the content shown.
    Rect visibleRect() const { return {contentOffset_, bounds().size}; }

    std::shared_ptr<RefreshControl> refreshControl() const { return refreshControl_; }
    // Replaces the refresh control (the old one leaves the subviews); none removes it.
    void setRefreshControl(std::shared_ptr<RefreshControl> control);

    std::weak_ptr<ScrollViewDelegate> delegate;
    EdgeInsets contentInset;
    bool isScrollEnabled = true, showsHorizontalScrollIndicator = true, showsVerticalScrollIndicator = true;

    // The delegate told of scrolling: `delegate` by default.
    virtual std::shared_ptr<ScrollViewDelegate> scrollDelegate() const;

protected:
    // Called after every change of the content offset; a subclass brings its shown content up to date.
    virtual void visibleRectDidChange();

private:
    Point contentOffset_;
    Size contentSize_;
    std::shared_ptr<RefreshControl> refreshControl_;
};

}  // namespace platform::ui
