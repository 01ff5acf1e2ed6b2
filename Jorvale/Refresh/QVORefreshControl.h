// The platform's pull-to-refresh control, which assigns its own frame to itself again after every layout
// pass of its subviews.
//
// Thread safety: main thread only.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/RefreshControl.h"

namespace jorvale {

class JORVALE_EXPORT QVORefreshControl : public platform::ui::RefreshControl {
public:
    using RefreshControl::RefreshControl;

    void layoutSubviews() override;
};

}  // namespace jorvale
