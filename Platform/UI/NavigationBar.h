// The bar of a navigation controller: a subview of the controller's view, 44 points high, placed under
// the window's top safe-area inset when it enters a window. It shows the top controller's navigation
// item; its tint (View::tintColor) is what branding sets.
//
// Large titles and the appearances are recorded settings: whether the top's title shows large follows
// prefersLargeTitles and the navigation item's largeTitleDisplayMode (showsLargeTitle).
//
// The appearance proxy (appearance()) belongs to the application: a tint set on it is copied into every
// bar made afterwards.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/NavigationBarAppearance.h"
#include "Platform/UI/View.h"

#include <optional>

namespace platform::ui {

class NavigationItem;

class PLATFORM_UI_EXPORT NavigationBar : public View {
public:
    static constexpr double height = 44;

    bool prefersLargeTitles = false, isTranslucent = true;
    TextAttributes largeTitleTextAttributes;
    std::optional<NavigationBarAppearance> standardAppearance, scrollEdgeAppearance;

    // The application's proxy for bars made from now on.
    static NavigationBar& appearance();
    // Whether a bar shows `item`'s title large.
    bool showsLargeTitle(const NavigationItem& item) const;

    void didInit() override;
    void didMoveToWindow() override;
};

}  // namespace platform::ui
