/*
 * Turns the outside parser's optional result into a platform colour channel by channel, alpha
 * included, or returns the caller's fallback if parsing fails.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuColors.h"

#include "Outside/Marrowind/ColorFromHex.h"

namespace wendrith {

platform::ui::Color colorFromHexValue(std::string_view hex, platform::ui::Color fallback) {
    const auto color = outside::marrowind::colorFromHexValue(hex);
    if (!color) return fallback;
    return platform::ui::Color(color->red, color->green, color->blue, color->alpha);
}

}  // namespace wendrith
