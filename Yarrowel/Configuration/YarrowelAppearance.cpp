/*
 * Supplies shared colours and fonts and stores the values one appearance is made of. The accessors
 * build their object on the first call in a function-local static, whose initialisation C++ makes
 * thread-safe, and return a reference that stays valid until static objects are destroyed at exit.
 */
#include "Yarrowel/Configuration/YarrowelAppearance.h"

namespace yarrowel {

namespace ui = platform::ui;

const ui::Color& YarrowelAppearance::Colors::blue() {
    static const ui::Color color = ui::Color::rgb255(0x00, 0x70, 0xD2);
    return color;
}

const ui::Color& YarrowelAppearance::Colors::moreActions() {
    static const ui::Color color = ui::Color::rgb255(0x3E, 0x3E, 0x3C);
    return color;
}

const ui::Color& YarrowelAppearance::Colors::actionTitle() {
    static const ui::Color color = ui::Color::rgb255(0x3E, 0x3E, 0x3C);
    return color;
}

const ui::Color& YarrowelAppearance::Colors::iconBackgroud() {
    static const ui::Color color = ui::Color::rgb255(0x85, 0x95, 0xA6);
    return color;
}

const ui::Font& YarrowelAppearance::Fonts::moreActions() {
    static const ui::Font font = ui::Font::system(16, ui::FontWeight::regular);
    return font;
}

const ui::Font& YarrowelAppearance::Fonts::actionTitle() {
    static const ui::Font font = ui::Font::system(ui::Font::labelFontSize, ui::FontWeight::regular);
    return font;
}

// Four parameters are colours and two are fonts, so swapped arguments of one type still compile;
// callers must keep to the order. In the initialisers the name outside the parentheses is the
// member and the one inside is the parameter.
YarrowelAppearance::YarrowelAppearance(ui::Color defaultColor, ui::Color moreActionsTextColor,
                                       ui::Font moreActionsTextFont, ui::Color actionTextColor, ui::Font actionTextFont,
                                       ui::Color actionIconBackgroundColor, bool showBottomBorder)
    : defaultColor(defaultColor),
      moreActionsTextColor(moreActionsTextColor),
      moreActionsTextFont(moreActionsTextFont),
      actionTextColor(actionTextColor),
      actionTextFont(actionTextFont),
      actionIconBackgroundColor(actionIconBackgroundColor),
      showBottomBorder(showBottomBorder) {}

}  // namespace yarrowel
