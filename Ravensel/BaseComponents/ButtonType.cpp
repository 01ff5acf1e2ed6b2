/*
 * Gives each button style its raw text and its three colours. The lookup from text searches
 * through rawValue, so each spelling stands in one place. The functions keep no state of their
 * own.
 */
#include "Ravensel/BaseComponents/ButtonType.h"

#include "Ravensel/Extensions/Palette.h"

namespace ravensel {

using platform::ui::Color;

std::string_view rawValue(ButtonType type) {
    switch (type) {
        case ButtonType::neutralButton: return "neutralButton";
        case ButtonType::brandButton: return "brandButton";
        case ButtonType::outlineBrandButton: return "outlineBrandButton";
        case ButtonType::textDestructiveButton: return "textDestructiveButton";
    }
    // Reached only by a value outside the enum, such as a bad cast. Without a default case,
    // compilers can warn when a new style isn't handled.
    return {};
}

std::optional<ButtonType> buttonTypeFromRawValue(std::string_view text) {
    // This list is kept by hand: a style missing from it would have a raw text that is never
    // recognised.
    for (auto type : {ButtonType::neutralButton, ButtonType::brandButton, ButtonType::outlineBrandButton,
                      ButtonType::textDestructiveButton}) {
        if (rawValue(type) == text) return type;
    }
    return std::nullopt;
}

const Color& foregroundColor(ButtonType type) {
    switch (type) {
        case ButtonType::brandButton: return Color::white();
        case ButtonType::textDestructiveButton: return ColorPalette::paletteRed40();
        // Both share the accessible brand colour returned below; they differ in their border.
        case ButtonType::neutralButton:
        case ButtonType::outlineBrandButton: break;
    }
    return ColorPalette::brandAccessible1();
}

const Color& backgroundColor(ButtonType type) {
    return type == ButtonType::brandButton ? ColorPalette::brandAccessible1() : Color::white();
}

const Color& borderColor(ButtonType type) {
    switch (type) {
        case ButtonType::brandButton: return Color::clear();
        case ButtonType::outlineBrandButton: return ColorPalette::brandAccessible1();
        case ButtonType::neutralButton:
        case ButtonType::textDestructiveButton: break;
    }
    return ColorPalette::paletteNeutral80();
}

}  // namespace ravensel
