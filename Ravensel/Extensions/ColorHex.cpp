/*
 * Reads a colour from hexadecimal text by examining the same trimmed view twice: one pass reads a
 * number, the other counts characters. The count alone decides how the number's bits are split
 * into channels, so a character that stops the number still counts towards the length.
 */
#include "Ravensel/Extensions/ColorHex.h"

#include "Platform/Foundation/UTF8.h"

#include <cstdint>

namespace ravensel {

namespace {

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && !isAlphanumeric(text.front())) text.remove_prefix(1);
    while (!text.empty() && !isAlphanumeric(text.back())) text.remove_suffix(1);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal number after an optional "0x"; saturates at the largest 64-bit value.
std::uint64_t scanHex(std::string_view text) {
    // The prefix goes only when a hexadecimal digit follows it, and only from this local view, so
    // it still counts towards the length: "0x1234" is six characters and gives red 0, green 0x12,
    // blue 0x34.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hexDigit(text[2]) >= 0) {
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) break;
        // Tested before the shift, which would otherwise push the top four bits out and wrap to a
        // small number.
        if (value > (UINT64_MAX >> 4)) return UINT64_MAX;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t index = 0; index < text.size(); ++count) {
        index += platform::foundation::decodeUTF8(text, index).length;
    }
    return count;
}

}  // namespace

platform::ui::Color colorFromHex(std::string_view hex) {
    const auto text = trimmed(hex);
    const std::uint64_t n = scanHex(text);
    std::uint64_t a = 1, r = 1, g = 1, b = 0;
    switch (characterCount(text)) {
        // Multiplying by 17 doubles a digit: "F80" gives 15 * 17 = 255, 8 * 17 = 136 and 0. The
        // top channel needs no mask in these cases, since the character count limits how many
        // digits n can hold.
        case 3: a = 255, r = (n >> 8) * 17, g = ((n >> 4) & 0xF) * 17, b = (n & 0xF) * 17; break;
        case 6: a = 255, r = n >> 16, g = (n >> 8) & 0xFF, b = n & 0xFF; break;
        case 8: a = n >> 24, r = (n >> 16) & 0xFF, g = (n >> 8) & 0xFF, b = n & 0xFF; break;
        default: break;
    }
    return platform::ui::Color(double(r) / 255, double(g) / 255, double(b) / 255, double(a) / 255);
}

}  // namespace ravensel
