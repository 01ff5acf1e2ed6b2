/*
 * Turns colour text into either its six-unit form or an opaque colour. Both entry points go
 * through sixUnits(), which works on UTF-16 units and checks only the length; the colour path then
 * reads those units with scanHex(), so "#0af" becomes 00aaff and the channels 0, 170 and 255. Bad
 * digits do not fail: they end the reading early, and "zzzzzz" gives black.
 */
#include "Yarrowel/Configuration/HexValue.h"

#include "Platform/Foundation/UTF8.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace yarrowel {

namespace foundation = platform::foundation;

namespace {

// The text as UTF-16 units, each kept as its code point (a unit outside the BMP becomes its surrogates).
std::vector<char32_t> utf16Units(std::string_view text) {
    std::vector<char32_t> units;
    for (size_t index = 0; index < text.size();) {
        const auto character = foundation::decodeUTF8(text, index);
        index += character.length;
        if (character.codePoint > 0xFFFF) {
            // U+1F600 leaves 0xF600 here, which gives 0xD83D and 0xDE00 and so counts as two
            // units.
            const char32_t value = character.codePoint - 0x10000;
            units.push_back(0xD800 + (value >> 10));
            units.push_back(0xDC00 + (value & 0x3FF));
        } else {
            units.push_back(character.codePoint);
        }
    }
    return units;
}

std::string utf8(const std::vector<char32_t>& units) {
    std::string text;
    for (char32_t unit : units) {
        // A lone surrogate has no UTF-8 form, and doubling may have split a pair, so surrogates
        // are written as replacement characters, even two that still form a pair.
        foundation::appendUTF8(text, unit >= 0xD800 && unit <= 0xDFFF ? foundation::kReplacementCharacter : unit);
    }
    return text;
}

int hexDigit(char32_t unit) {
    if (unit >= '0' && unit <= '9') return int(unit - '0');
    if (unit >= 'a' && unit <= 'f') return int(unit - 'a' + 10);
    if (unit >= 'A' && unit <= 'F') return int(unit - 'A' + 10);
    return -1;
}

// Reads an unsigned 32-bit hexadecimal number as a text scanner does; 0 when no digit can be read.
uint32_t scanHex(const std::vector<char32_t>& units) {
    size_t index = 0;
    while (index < units.size() && (units[index] == ' ' || (units[index] >= '\t' && units[index] <= '\r'))) ++index;
    // The prefix is skipped only before a digit: "0x12FF" reads as 0x12FF, while "0xf", doubled to
    // 00xxff, reads 00 and stops at the x.
    if (index + 2 < units.size() && units[index] == '0' && (units[index + 1] == 'x' || units[index + 1] == 'X') &&
        hexDigit(units[index + 2]) >= 0) {
        index += 2;
    }
    uint64_t value = 0;
    for (; index < units.size() && hexDigit(units[index]) >= 0; ++index) {
        value = value * 16 + uint64_t(hexDigit(units[index]));
        // Saturates instead of wrapping; the six units that colorFromHexValue() passes reach
        // 0xFFFFFF at most.
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return uint32_t(value);
}

std::optional<std::vector<char32_t>> sixUnits(std::string_view text) {
    auto units = utf16Units(text);
    if (units.empty()) return std::nullopt;
    if (units.front() == '#') units.erase(units.begin());
    if (units.size() == 6) return units;
    if (units.size() != 3) return std::nullopt;
    return std::vector<char32_t>{units[0], units[0], units[1], units[1], units[2], units[2]};
}

}  // namespace

std::optional<std::string> sixDigitFromString(std::string_view text) {
    auto units = sixUnits(text);
    if (!units) return std::nullopt;
    return utf8(*units);
}

std::optional<platform::ui::Color> colorFromHexValue(std::string_view text) {
    auto units = sixUnits(text);
    if (!units) return std::nullopt;
    const uint32_t value = scanHex(*units);
    return platform::ui::Color(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
                               1.0);
}

}  // namespace yarrowel
