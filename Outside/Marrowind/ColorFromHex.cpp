/*
 * Checks the whole text first, then parses the six digits as one number and splits it into three
 * components.
 */
#include "Outside/Marrowind/ColorFromHex.h"

#include <charconv>
#include <cctype>
#include <cstdint>

namespace outside::marrowind {

std::optional<Color> colorFromHexValue(std::string_view hex) {
    if (hex.size() != 7 || hex.front() != '#') return std::nullopt;
    const auto digits = hex.substr(1);
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    std::uint32_t rgb = 0;
    // The result needs no check: six hexadecimal digits always parse and fit in 24 bits.
    std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
    return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

}  // namespace outside::marrowind
