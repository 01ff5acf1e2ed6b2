// A view that shows a part of a larger content: the content offset says which part. Nothing scrolls by
// itself: code, tests and the driver set the offset. The visible part is the view's bounds moved by the
// offset.
//
// A scroll view may carry a refresh control (the pull-to-refresh control), held as one of its subviews.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <memory>

namespace platform::ui {

class RefreshControl;

class PLATFORM_UI_EXPORT ScrollView : public View {
public:
    using View::View;

    Point contentOffset() const { return contentOffset_; }
    // Moves the visible part; `animated` is recorded nowhere (nothing moves by itself).
    void setContentOffset(Point offset, bool animated = false);
    // The content's size; the offset is not limited by it.
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    // The bounds moved by the content offset: the part of the content shown.
    Rect visibleRect() const { return {contentOffset_, bounds().size}; }

    std::shared_ptr<RefreshControl> refreshControl() const { return refreshControl_; }
    // Replaces the refresh control (the old one leaves the subviews); none removes it.
    void setRefreshControl(std::shared_ptr<RefreshControl> control);

protected:
    // Called after every change of the content offset; a subclass brings its shown content up to date.
    virtual void visibleRectDidChange();

private:
    Point contentOffset_;
    Size contentSize_;
    std::shared_ptr<RefreshControl> refreshControl_;
};

}  // namespace platform::ui
