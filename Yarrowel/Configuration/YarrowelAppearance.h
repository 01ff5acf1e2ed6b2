// The look of an action bar, shared (never copied) by the bar, its entries, the more-actions sheet and the
// joystick: accent colour, title colours and fonts, the More entry's disc and the bottom-border switch.
// Colors and Fonts hold the stock values, each made once and then the same object (address) every time.
//
// Thread safety: immutable; any thread. The stock values are safe to read from any thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Yarrowel/Export.h"

namespace yarrowel {

class YARROWEL_EXPORT YarrowelAppearance {
public:
    struct YARROWEL_EXPORT Colors {
        static const platform::ui::Color& blue();           // 0070D2
        static const platform::ui::Color& moreActions();    // 3E3E3C
        static const platform::ui::Color& actionTitle();    // 3E3E3C, a separate object
        static const platform::ui::Color& iconBackgroud();  // 8595A6
    };
    struct YARROWEL_EXPORT Fonts {
        static const platform::ui::Font& moreActions();  // the regular system font at 16 points
        static const platform::ui::Font& actionTitle();  // the regular system font at the label font size
    };

    YarrowelAppearance(platform::ui::Color defaultColor, platform::ui::Color moreActionsTextColor,
                       platform::ui::Font moreActionsTextFont, platform::ui::Color actionTextColor,
                       platform::ui::Font actionTextFont, platform::ui::Color actionIconBackgroundColor,
                       bool showBottomBorder);
    YarrowelAppearance(const YarrowelAppearance&) = delete;
    YarrowelAppearance& operator=(const YarrowelAppearance&) = delete;

    // The accent: the inverted icon's colour, the disc of an action without its own colour, the slider.
    const platform::ui::Color defaultColor;
    // The entries' title colour after their first refresh, and the sheet rows' text colour.
    const platform::ui::Color moreActionsTextColor;
    const platform::ui::Font moreActionsTextFont;
    // The entries' title colour until their first refresh.
    const platform::ui::Color actionTextColor;
    const platform::ui::Font actionTextFont;
    // The disc behind the More entry's icon.
    const platform::ui::Color actionIconBackgroundColor;
    const bool showBottomBorder;
};

}  // namespace yarrowel
