// The bar of a tab bar controller: a subview of the controller's view along its bottom edge, 49 points
// high above the window's bottom safe-area inset, which it also covers. It shows the tab bar items of
// the controller's tabs; the colours are recorded for the dump and tests.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT TabBar : public View {
public:
    static constexpr double height = 49;

    std::optional<Color> barTintColor, unselectedItemTintColor;

    // Places the bar along the bottom of its superview.
    void placeInSuperview();
    void didMoveToWindow() override;
};

}  // namespace platform::ui
