// The replaceable look of the half sheet's header: five providers, each an operation that returns the
// value. A header reads every provider afresh when it is built, so a new provider changes the headers
// built after the assignment, never the ones already shown. The default providers make their value once.
//
// Thread safety: main thread only (plain class-level values without a lock).
#pragma once

#include "Drellick/Export.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <functional>

namespace drellick {

class DRELLICK_EXPORT DrellickAppearance {
public:
    DrellickAppearance() = delete;

    // The bold system font of size 16.
    static std::function<platform::ui::Font()> titleFont;
    // 3E3E3C.
    static std::function<platform::ui::Color()> titleColor;
    // FAFAF9.
    static std::function<platform::ui::Color()> actionBarTitleBackground;
    // DDDBDA.
    static std::function<platform::ui::Color()> actionBarHandleBar;
    // D8DDE6.
    static std::function<platform::ui::Color()> actionBarTitleBottomBorder;
};

}  // namespace drellick
