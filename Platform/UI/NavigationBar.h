// The bar of a navigation controller: a subview of the controller's view, 44 points high, placed under
// the window's top safe-area inset when it enters a window. It shows the top controller's navigation
// item; its tint (View::tintColor) is what branding sets.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

namespace platform::ui {

class PLATFORM_UI_EXPORT NavigationBar : public View {
public:
    static constexpr double height = 44;

    void didMoveToWindow() override;
};

}  // namespace platform::ui
