/*
 * Checks, decodes, encodes and repairs UTF-8. The validating, decoding and repairing functions
 * rest on sequenceLength, whose 0 means ill-formed, so they agree on what is well-formed. Each
 * caller handles that 0 itself, by failing or by stepping one byte, because adding it to the index
 * would loop forever.
 */
#include "Platform/Foundation/UTF8.h"

#include <cstdint>

namespace platform::foundation {

namespace {

constexpr std::string_view kEncodedReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0 when it is ill-formed (RFC 3629 section 4: the
// second byte's range excludes overlong forms, surrogates and code points above U+10FFFF).
std::size_t sequenceLength(std::string_view bytes, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    std::uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
    // take one byte. They reach the final branch together with stray continuation bytes and leads
    // above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte starts at A0.
        // ED A0 80 would spell the surrogate U+D800, so after ED it ends at 9F.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes; F4 90 80 80 would be U+110000,
        // above the last code point.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below, which index up to i + length - 1 without a check of their own.
    if (i + length > bytes.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

bool isValidUTF8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = sequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

UTF8Character decodeUTF8(std::string_view bytes, std::size_t index) {
    std::size_t length = sequenceLength(bytes, index);
    if (length == 0) return {kReplacementCharacter, 1};
    // Indexed by sequence length: each mask keeps the payload bits of the lead byte. For E2 82 AC,
    // E2 & 0F gives 2, then 82 makes it 0x82 and AC makes it 0x20AC.
    static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = static_cast<std::uint8_t>(bytes[index]) & kLeadMask[length];
    for (std::size_t k = 1; k < length; ++k) {
        codePoint = (codePoint << 6) | (static_cast<std::uint8_t>(bytes[index + k]) & 0x3F);
    }
    return {codePoint, length};
}

// Mirrors decodeUTF8: the lead byte takes the top bits and each later byte six more. U+20AC
// becomes E2 82 AC.
void appendUTF8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string replacingInvalidUTF8(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    // Well-formed runs are copied whole; only ill-formed bytes are replaced one by one.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = static_cast<std::uint8_t>(bytes[i]) < 0x80 ? 1 : sequenceLength(bytes, i);
        if (length == 0) {
            // Flushes the good bytes before this one; the run is empty when two bad bytes are
            // adjacent. For "a", E2, 82, "b" the result is "a", two replacement characters and
            // "b": 8 bytes from 4, so the result may outgrow the reserve.
            result.append(bytes.substr(runStart, i - runStart));
            result += kEncodedReplacementCharacter;
            runStart = ++i;
        } else {
            i += length;
        }
    }
    result.append(bytes.substr(runStart));
    return result;
}

}  // namespace platform::foundation
