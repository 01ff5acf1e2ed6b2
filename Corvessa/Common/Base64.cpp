/*
 * Converts between raw bytes and padded Base64 text, three bytes to four characters at a time.
 * Both directions go through a 24-bit integer: encoding cuts it into four 6-bit alphabet indexes,
 * and decoding rebuilds it from them. The decoder gives up at the first character or padding it
 * can't accept, so a caller gets the whole result or nothing.
 */
#include "Corvessa/Common/Base64.h"

#include <array>
#include <cstdint>

namespace corvessa {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a character outside the alphabet, "=" included, so misplaced padding is refused as
// a bad character.
int sextet(char c) {
    auto position = kAlphabet.find(c);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string base64Encoded(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap around for inputs
    // under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t keep bytes of 0x80 and above from sign-extending over their
        // neighbours' bits where char is signed.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                          static_cast<std::uint8_t>(bytes[i + 2]);
        text += kAlphabet[n >> 18 & 63];
        text += kAlphabet[n >> 12 & 63];
        text += kAlphabet[n >> 6 & 63];
        text += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing low bits are zero: "M" (0x4D) gives indexes
        // 19 and 16, so "TQ==".
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        text += kAlphabet[n >> 18 & 63];
        text += kAlphabet[n >> 12 & 63];
        text += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> base64Decoded(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::array<int, 4> values{};
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding counts only in the last two places of the final group; its zero sextet keeps
            // the shifts below uniform.
            if (c == '=' && last && k >= 2) {
                ++padding;
                values[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;  // data after padding
            values[k] = sextet(c);
            if (values[k] < 0) return std::nullopt;
        }
        std::uint32_t n = static_cast<std::uint32_t>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
        bytes += static_cast<char>(n >> 16 & 0xFF);
        // Each "=" drops one output byte: "TQ==" yields one byte, a group with a single "=" yields
        // two.
        if (padding < 2) bytes += static_cast<char>(n >> 8 & 0xFF);
        if (padding < 1) bytes += static_cast<char>(n & 0xFF);
    }
    return bytes;
}

}  // namespace corvessa
