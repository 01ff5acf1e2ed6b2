/*
 * Turns text into a colour in two independent passes over the same cleaned code points. One pass
 * reads a number from the leading hexadecimal digits, the other counts characters as a reader sees
 * them. The number supplies the channel bytes and the count decides how they are laid out, so
 * neither pass checks the other.
 */
#include "Jorvale/Extensions/ColorHex.h"

#include "Platform/Foundation/UTF8.h"

#include <cstdint>
#include <string>

namespace jorvale {

namespace {

bool isHexWhiteSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Code points that join the character before them: combining marks, variation selectors, the zero-width
// joiner (with the character after it) and emoji skin tones.
bool extendsCharacter(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x200D;
}

std::u32string decode(std::string_view text) {
    std::u32string codePoints;
    // The loop ends only if decodeUTF8 reports a length of at least 1 at every index.
    for (size_t index = 0; index < text.size();) {
        const auto character = platform::foundation::decodeUTF8(text, index);
        codePoints.push_back(character.codePoint);
        index += character.length;
    }
    return codePoints;
}

std::u32string trimmedWithoutHashes(std::string_view hex) {
    std::u32string text = decode(hex);
    size_t begin = 0, end = text.size();
    while (begin < end && isHexWhiteSpace(text[begin])) ++begin;
    while (end > begin && isHexWhiteSpace(text[end - 1])) --end;
    // Hashes go after trimming, so white space behind a hash stays and counts: "# 0070D2" becomes
    // " 0070D2", seven characters, which gives no colour.
    std::u32string kept;
    for (size_t index = begin; index < end; ++index) {
        if (text[index] != U'#') kept.push_back(text[index]);
    }
    return kept;
}

size_t perceivedLength(const std::u32string& text) {
    size_t count = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        // The first code point always counts, even a combining mark, as it has nothing to join.
        const bool joined = index > 0 && (extendsCharacter(text[index]) || text[index - 1] == 0x200D ||
                                          (text[index - 1] == U'\r' && text[index] == U'\n'));
        if (!joined) ++count;
    }
    return count;
}

int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a' + 10);
    if (c >= U'A' && c <= U'F') return int(c - U'A' + 10);
    return -1;
}

// The platform scanner's hexadecimal scan from the start of `text`; none when no digit is read.
std::optional<uint64_t> scanHex(const std::u32string& text) {
    size_t index = 0;
    while (index < text.size() && isHexWhiteSpace(text[index])) ++index;
    // The prefix is skipped only when a digit follows it. In "0xGGGG" the scan therefore reads
    // just the 0, and six characters with n = 0 give opaque black.
    if (index + 2 < text.size() && text[index] == U'0' && (text[index + 1] == U'x' || text[index + 1] == U'X') &&
        hexDigit(text[index + 2]) >= 0) {
        index += 2;
    }
    uint64_t value = 0;
    bool read = false;
    for (; index < text.size() && hexDigit(text[index]) >= 0; ++index) {
        // More than 16 digits push the high bits out, but text that long matches neither accepted
        // length.
        value = (value << 4) | uint64_t(hexDigit(text[index]));
        read = true;
    }
    return read ? std::optional<uint64_t>(value) : std::nullopt;
}

double byteAt(uint64_t value, int shift) { return double((value >> shift) & 0xFF) / 255.0; }

}  // namespace

std::optional<platform::ui::Color> colorWithHex(std::string_view hex) {
    const std::u32string text = trimmedWithoutHashes(hex);
    const auto value = scanHex(text);
    if (!value) return std::nullopt;
    switch (perceivedLength(text)) {
        // "0070D2" gives 0, 112/255 and 210/255.
        case 6: return platform::ui::Color(byteAt(*value, 16), byteAt(*value, 8), byteAt(*value, 0), 1.0);
        case 8: return platform::ui::Color(byteAt(*value, 24), byteAt(*value, 16), byteAt(*value, 8), byteAt(*value, 0));
        default: return std::nullopt;
    }
}

}  // namespace jorvale
