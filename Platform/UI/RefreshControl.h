// The pull-to-refresh control of a scroll view (ScrollView::setRefreshControl). A user's pull starts
// refreshing and then sends valueChanged (the test driver's pull does this); beginRefreshing and
// endRefreshing in code only change the state and send nothing.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Control.h"
#include "Platform/UI/Export.h"

namespace platform::ui {

class PLATFORM_UI_EXPORT RefreshControl : public Control {
public:
    using Control::Control;

    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return refreshing_; }

private:
    bool refreshing_ = false;
};

}  // namespace platform::ui
