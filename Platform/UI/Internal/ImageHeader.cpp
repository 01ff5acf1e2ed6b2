/*
 * Picks a format by the leading signature bytes and reads the declared size without decoding any
 * pixels. The byte readers do no bounds checks, so each format's function compares the length with
 * the highest offset it needs before it reads.
 */
#include "Platform/UI/Internal/ImageHeader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform::ui::internal {

namespace {

using Bytes = std::string_view;

// The first byte is the most significant: 01 02 gives 258. At most four bytes fit the result.
uint32_t bigEndian(Bytes bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

uint32_t littleEndian(Bytes bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = count; i > 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

std::optional<Size> pngSize(Bytes bytes) {
    // The 24 bytes are the 8-byte signature, the chunk's length and type, then width and height of
    // four bytes each.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    return Size{double(bigEndian(bytes, 16, 4)), double(bigEndian(bytes, 20, 4))};
}

// C4, C8 and CC lie inside the range but do not start a frame, so their segments must be skipped
// like other ones.
bool isStartOfFrame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool standsAlone(unsigned char marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Walks the segments up to the first frame header.
std::optional<Size> jpegSize(Bytes bytes) {
    // Starts behind the two-byte start-of-image marker.
    size_t at = 2;
    while (at + 1 < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {
            // A marker may be preceded by extra FF fill bytes; stepping by one tries the next byte
            // as the marker.
            ++at;
        } else if (standsAlone(marker)) {
            at += 2;
        } else if (marker == 0xDA || marker == 0xD9 || at + 4 > bytes.size()) {
            return std::nullopt;
        } else if (isStartOfFrame(marker)) {
            if (at + 9 > bytes.size()) return std::nullopt;
            // Height is stored before width, behind the marker, the length and one precision byte.
            return Size{double(bigEndian(bytes, at + 7, 2)), double(bigEndian(bytes, at + 5, 2))};
        } else {
            // The length counts its own two bytes but not the marker: a length of 16 moves on by
            // 18. Even a length of 0 advances by two, so the loop terminates.
            at += 2 + bigEndian(bytes, at + 2, 2);
        }
    }
    return std::nullopt;
}

std::optional<Size> gifSize(Bytes bytes) {
    if (bytes.size() < 10) return std::nullopt;
    return Size{double(littleEndian(bytes, 6, 2)), double(littleEndian(bytes, 8, 2))};
}

std::optional<Size> bmpSize(Bytes bytes) {
    if (bytes.size() < 18) return std::nullopt;
    // A 12-byte info header is the old form with 16-bit dimensions; the others are read as signed
    // 32-bit values.
    if (littleEndian(bytes, 14, 4) == 12) {
        if (bytes.size() < 22) return std::nullopt;
        return Size{double(littleEndian(bytes, 18, 2)), double(littleEndian(bytes, 20, 2))};
    }
    if (bytes.size() < 26) return std::nullopt;
    const auto width = static_cast<int32_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<int32_t>(littleEndian(bytes, 22, 4));
    // A negative height marks rows stored top-down. Converting to double before taking the
    // magnitude keeps the lowest int32_t value from overflowing.
    return Size{std::abs(double(width)), std::abs(double(height))};
}

}  // namespace

std::optional<Size> headerPixelSize(const foundation::Data& data) {
    const Bytes bytes(data);
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return pngSize(bytes);
    if (bytes.starts_with("\xFF\xD8")) return jpegSize(bytes);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return gifSize(bytes);
    if (bytes.starts_with("BM")) return bmpSize(bytes);
    return std::nullopt;
}

}  // namespace platform::ui::internal
