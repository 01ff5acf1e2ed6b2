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

constexpr Color opaque(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

constexpr UtilityIconToken kUtilityIcons[] = {
    {19, "call"},     {28, "location"},     {31, "chevronright"}, {36, "feedback"}, {41, "copy"},
    {49, "delete"},   {52, "console"},      {59, "email"},        {66, "lightning"}, {77, "help"},
    {79, "switch"},   {104, "logout"},      {171, "settings"},    {216, "user"},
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

std::optional<Color> qvdsColorText(int token) { return colorOf(kTextColors, token); }

std::optional<Color> qvdsBackgroundColor(int token) { return colorOf(kBackgroundColors, token); }

std::optional<Color> qvdsColor(ColorBg token) { return qvdsBackgroundColor(static_cast<int>(token)); }

}  // namespace outside::marrowind
