// Bytes to bitmaps and back: decodes PNG and JPEG (the formats the screens show) and encodes them. A JPEG's
// EXIF orientation becomes the image's orientation on decode and is written back on encode; the bitmap is
// always kept as stored (drawing applies the orientation).
//
// Decoding is bounded for bytes from anywhere: the size a file declares is read from its header and an
// image over kMaxPixelsPerSide on a side or kMaxPixels in all is refused before any pixel is allocated.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <optional>

namespace platform::ui {

// An encoded format that a caller holds the decoder to.
enum class ImageFormat : uint8_t { png, jpeg };

class PLATFORM_UI_EXPORT ImageCodec {
public:
    ImageCodec() = delete;

    // The largest image decode accepts: room for every picture a screen shows (and a scanned page).
    static constexpr int kMaxPixelsPerSide = 8192;
    static constexpr std::int64_t kMaxPixels = 40'000'000;

    // A bitmap image of PNG or JPEG `bytes` at `scale` (pixels per point), each format by its signature and
    // its own decoder; none for other formats, bytes that are no image, a file cut short before its last
    // row, or an image over the bounds above.
    static std::optional<Image> decode(const foundation::Data& bytes, double scale = 1);
    // The width and height in pixels that the header of a PNG, JPEG, GIF or BMP file declares, read
    // without decoding anything (a guard before decoding untrusted bytes); none for other bytes and for
    // a header cut short.
    static std::optional<Size> headerPixelSize(const foundation::Data& bytes);
    // A bitmap image of `bytes` decoded by the decoder of `format` alone: none unless they begin with that
    // format's signature, decode whole, and declare at most `maxPixels` pixels and kMaxPixelsPerSide on a
    // side (a larger image is refused before its pixels are allocated).
    static std::optional<Image> decode(const foundation::Data& bytes, ImageFormat format, std::int64_t maxPixels,
                                       double scale = 1);
    // The bitmap as PNG, alpha kept; empty when the image has no bitmap or encoding fails.
    static foundation::Data encodePNG(const Image& image);
    // The bitmap as JPEG at `quality` (0 smallest to 1 best, clamped) over black where it is transparent,
    // with an EXIF orientation tag unless the image is up; empty when it has no bitmap or encoding fails.
    static foundation::Data encodeJPEG(const Image& image, double quality);
};

}  // namespace platform::ui
