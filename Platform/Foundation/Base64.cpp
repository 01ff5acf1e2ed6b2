/*
 * Converts between bytes and Base64 text by packing three bytes into a 24-bit integer and reading
 * it as four 6-bit digits, or the reverse. Both directions share one digit string per alphabet, in
 * which a character's position is its value. The decoder settles length and padding before its
 * loop, so inside it only a foreign character or nonzero spare bits can fail.
 */
#include "Platform/Foundation/Base64.h"

#include <algorithm>
#include <cstdint>

namespace platform::foundation {

namespace {

std::string_view characters(Base64Alphabet alphabet) {
    return alphabet == Base64Alphabet::standard ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                                                : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// The number of "=" at the end of a quantum-aligned text: 0, 1 or 2; 3 when there are more.
std::size_t paddingLength(std::string_view text) {
    std::size_t padding = 0;
    while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') ++padding;
    return padding;
}

}  // namespace

std::string base64Encoded(std::string_view bytes, Base64Alphabet alphabet) {
    const auto digits = characters(alphabet);
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < count ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
        }
        // A group of count bytes fills count + 1 digits. The single byte "M" (0x4D) makes group
        // 0x4D0000, digits 19 and 16, hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k) text += k <= count ? digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::optional<Data> base64Decoded(std::string_view text, Base64Alphabet alphabet) {
    // Empty text passes both checks and skips the loop, so it decodes to empty bytes, not to
    // nothing.
    if (text.size() % 4 != 0) return std::nullopt;
    const std::size_t padding = paddingLength(text);
    if (padding > 2) return std::nullopt;
    const auto digits = characters(alphabet);
    Data bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t count = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // An "=" before the counted padding is looked up like any other character and, being
            // in neither alphabet, ends the decoding.
            auto digit = k < count ? digits.find(text[i + k]) : 0;
            if (digit == std::string_view::npos) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(digit);
        }
        // Each "=" drops one byte; the bits it would have held must be zero, or two texts would decode alike.
        const std::size_t byteCount = count - 1;
        // For "TR==" byteCount is 1 and the mask 0xFFFF; the group 0x4D1000 has a bit left under
        // it, so the text is refused.
        if (count < 4 && (group & ((1u << (8 * (3 - byteCount))) - 1)) != 0) return std::nullopt;
        for (std::size_t k = 0; k < byteCount; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return bytes;
}

}  // namespace platform::foundation
