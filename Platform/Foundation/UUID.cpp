/*
 * Makes random UUIDs and converts between their 16 bytes and the dashed text. Parsing and printing
 * use the same dash offsets, 8, 13, 18 and 23, so they must change together. Parsing does not look
 * at the version or variant bits.
 */
#include "Platform/Foundation/UUID.h"

#include "Platform/Foundation/Hex.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace platform::foundation {

namespace {

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

UUID UUID::random() {
    std::array<std::uint8_t, 16> bytes{};
    // RAND_bytes reports success only with 1; throwing keeps the zeroed array from becoming a
    // UUID.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("secure random source failed");
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t out = 0;
    // Every group has an even number of digits, so the last pair is at 34 and 35 and text[i + 1]
    // stays in range. The 32 digits fill exactly 16 bytes.
    for (std::size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = hexDigitValue(text[i]);
        int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0 || isDashPosition(i + 1)) return std::nullopt;
        bytes[out++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    auto text =
        hexEncoded(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()), HexLetters::upper);
    // The offsets count the dashes already inserted, so they must go in ascending order.
    for (std::size_t dash : {8, 13, 18, 23}) text.insert(dash, 1, '-');
    return text;
}

}  // namespace platform::foundation
