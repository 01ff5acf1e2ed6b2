/*
 * Holds the token tables as constant arrays and answers each lookup with a linear search by
 * number. The tables are separate number spaces: 49 is the "delete" icon among the utility icons
 * but a grey among the text colours. An unknown utility icon or colour gives nothing, while an
 * unknown standard icon type falls back to the generic record.
 */
#include "Outside/Marrowind/DesignTokens.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace outside::marrowind {

namespace {

struct ColorToken {
    int token;
    Color color;
};

// Splits 0xRRGGBB into components from 0 to 1: 0x0176D3 gives 1/255, 118/255 and 211/255, with
// alpha 1.
constexpr Color opaque(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

constexpr UtilityIconToken kUtilityIcons[] = {
    {19, "call"},          {28, "location_on"}, {31, "chevron_right"}, {36, "feedback"},
    {41, "content_copy"},  {49, "delete"},      {52, "terminal"},      {59, "email"},
    {66, "bolt"},          {77, "help_outline"}, {79, "swap_horiz"},   {104, "logout"},
    {171, "settings"},     {216, "account_circle"},
};

// Kept out of kStandardIcons, so a request for type 0 also reaches it through the fallback.
constexpr StandardIconToken kGenericStandardIcon{0, "description", opaque(0x7F8DE1)};

constexpr StandardIconToken kStandardIcons[] = {
    {28, "article", opaque(0x3BA755)},
    {30, "inventory_2", opaque(0x7F8DE1)},
};

constexpr ColorToken kTextColors[] = {
    {6, opaque(0x181818)},
    {15, opaque(0x0176D3)},
    {43, opaque(0x0176D3)},
    {49, opaque(0x747474)},
};

constexpr ColorToken kBackgroundColors[] = {
    {9, opaque(0xF3F3F3)},
    {19, opaque(0xFFFFFF)},
    {20, opaque(0xEEF4FF)},
    {44, opaque(0x0176D3)},
    {61, opaque(0x0176D3)},
};

// Returns the first row that matches, so a second row with the same token would never be reached.
std::optional<Color> colorOf(std::span<const ColorToken> table, int token) {
    const auto it = std::find_if(table.begin(), table.end(), [token](const ColorToken& row) { return row.token == token; });
    if (it == table.end()) return std::nullopt;
    return it->color;
}

}  // namespace

std::optional<UtilityIconToken> utilityIconToken(int number) {
    const auto it = std::find_if(std::begin(kUtilityIcons), std::end(kUtilityIcons),
                                 [number](const UtilityIconToken& row) { return row.number == number; });
    if (it == std::end(kUtilityIcons)) return std::nullopt;
    return *it;
}

StandardIconToken standardIconToken(int type) {
    const auto it = std::find_if(std::begin(kStandardIcons), std::end(kStandardIcons),
                                 [type](const StandardIconToken& row) { return row.type == type; });
    // Keeps the type that was asked for and borrows only glyph and colour: type 99 gives {99,
    // "description", the generic colour}, not type 0.
    if (it == std::end(kStandardIcons)) return {type, kGenericStandardIcon.glyph, kGenericStandardIcon.color};
    return *it;
}

std::optional<Color> qvdsColorText(int token) { return colorOf(kTextColors, token); }

std::optional<Color> qvdsBackgroundColor(int token) { return colorOf(kBackgroundColors, token); }

std::optional<Color> qvdsColor(ColorBg token) { return qvdsBackgroundColor(static_cast<int>(token)); }

}  // namespace outside::marrowind
