#include "Platform/UI/ImageCodec.h"

#include "Platform/UI/Internal/ImageHeader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace platform::ui {

namespace {

// EXIF orientation values 1 to 8, in that order.
constexpr std::array<ImageOrientation, 8> kExifOrientations = {
    ImageOrientation::up,           ImageOrientation::upMirrored, ImageOrientation::down,
    ImageOrientation::downMirrored, ImageOrientation::leftMirrored, ImageOrientation::right,
    ImageOrientation::rightMirrored, ImageOrientation::left};

ImageOrientation orientationOf(GdkPixbuf* pixbuf) {
    const char* tag = gdk_pixbuf_get_option(pixbuf, "orientation");
    if (tag == nullptr || std::strlen(tag) != 1 || tag[0] < '1' || tag[0] > '8') return ImageOrientation::up;
    return kExifOrientations[size_t(tag[0] - '1')];
}

int exifValue(ImageOrientation orientation) {
    return int(std::find(kExifOrientations.begin(), kExifOrientations.end(), orientation) - kExifOrientations.begin()) + 1;
}

// Converts the pixbuf's RGB(A) rows to premultiplied ARGB words.
std::shared_ptr<Bitmap> toBitmap(GdkPixbuf* pixbuf, double scale) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = gdk_pixbuf_get_width(pixbuf);
    bitmap->height = gdk_pixbuf_get_height(pixbuf);
    bitmap->scale = scale;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
    bitmap->premultipliedARGB.reserve(size_t(bitmap->width) * size_t(bitmap->height));
    for (int y = 0; y < bitmap->height; ++y) {
        const guchar* pixel = rows + size_t(y) * size_t(stride);
        for (int x = 0; x < bitmap->width; ++x, pixel += channels) {
            const uint32_t alpha = hasAlpha ? pixel[3] : 255;
            auto premultiply = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
            bitmap->premultipliedARGB.push_back(alpha << 24 | premultiply(pixel[0]) << 16 | premultiply(pixel[1]) << 8 |
                                                premultiply(pixel[2]));
        }
    }
    return bitmap;
}

// A pixbuf of the bitmap's pixels, straight (not premultiplied) colour; RGB only when `withAlpha` is false
// (transparent parts then come out over black).
GdkPixbuf* toPixbuf(const Bitmap& bitmap, bool withAlpha) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, bitmap.width, bitmap.height);
    if (pixbuf == nullptr) return nullptr;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < bitmap.height; ++y) {
        guchar* pixel = rows + size_t(y) * size_t(stride);
        for (int x = 0; x < bitmap.width; ++x, pixel += channels) {
            const uint32_t word = bitmap.pixel(x, y), alpha = word >> 24;
            auto channel = [&](int shift) -> guchar {
                const uint32_t c = (word >> shift) & 0xFF;
                if (!withAlpha) return guchar(c);
                return alpha == 0 ? 0 : guchar(std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha));
            };
            pixel[0] = channel(16);
            pixel[1] = channel(8);
            pixel[2] = channel(0);
            if (withAlpha) pixel[3] = guchar(alpha);
        }
    }
    return pixbuf;
}

foundation::Data save(GdkPixbuf* pixbuf, const char* type, char** keys, char** values) {
    gchar* buffer = nullptr;
    gsize length = 0;
    foundation::Data bytes;
    if (gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &length, type, keys, values, nullptr)) {
        bytes.assign(buffer, length);
    }
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

// An EXIF segment holding only the orientation tag (big-endian TIFF, one entry in IFD0).
std::string exifOrientationSegment(int value) {
    const unsigned char segment[] = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0x00, 0x00, 'M',  'M',
                                     0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
                                     0x00, 0x00, 0x00, 0x01, 0x00, static_cast<unsigned char>(value), 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(segment), sizeof segment);
}

// Where the EXIF segment goes: after the start marker and the JFIF segment that must follow it.
size_t exifOffset(const foundation::Data& jpeg) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    if (jpeg.size() < 6 || byte(2) != 0xFF || byte(3) != 0xE0) return 2;
    const size_t end = 4 + (size_t(byte(4)) << 8 | byte(5));
    return end <= jpeg.size() ? end : 2;
}

// Keeps the furthest row end of the areas a loader reports decoded.
void countRowsDelivered(GdkPixbufLoader*, int, int y, int, int height, gpointer rows) {
    int& delivered = *static_cast<int*>(rows);
    delivered = std::max(delivered, y + height);
}

// The JPEG decoder completes a file cut short with grey rows; such a file has no end marker after its
// last scan.
bool isJPEGWithoutEnd(const foundation::Data& bytes) {
    if (!bytes.starts_with("\xFF\xD8")) return false;
    const size_t lastScan = bytes.rfind("\xFF\xDA"), end = bytes.rfind("\xFF\xD9");
    return end == foundation::Data::npos || (lastScan != foundation::Data::npos && end < lastScan);
}

// Whether the bytes begin with the signature of `format`.
bool hasSignature(const foundation::Data& bytes, ImageFormat format) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF};
    const auto* signature = format == ImageFormat::png ? png : jpeg;
    const size_t length = format == ImageFormat::png ? sizeof(png) : sizeof(jpeg);
    if (bytes.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) != signature[i]) return false;
    }
    return true;
}

// The bounds an image is held to, and whether the decoder was told of a size beyond them.
struct SizeLimit {
    std::int64_t maxPixels;
    bool refused = false;

    bool admits(std::int64_t width, std::int64_t height) const {
        return width > 0 && height > 0 && width <= ImageCodec::kMaxPixelsPerSide &&
               height <= ImageCodec::kMaxPixelsPerSide && width * height <= maxPixels;
    }
};

// Told the image's size before its pixels are made: a size of zero asks the decoder to stop and allocate
// nothing, so an image over the limit costs no more than its header.
void limitSize(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* limit = static_cast<SizeLimit*>(data);
    if (!limit->admits(width, height)) {
        limit->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// Feeds `bytes` to `loader` and frees it. No image when the loader fails, when `limit` refused the declared
// size, or when a file cut short leaves rows the loader never delivered (it hands those over blank).
std::optional<Image> load(GdkPixbufLoader* loader, const foundation::Data& bytes, double scale,
                          const SizeLimit& limit) {
    int rowsDelivered = 0;
    g_signal_connect(loader, "area-updated", G_CALLBACK(countRowsDelivered), &rowsDelivered);
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    const bool refused = limit.refused;
    GdkPixbuf* pixbuf = written && closed && !refused ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr && rowsDelivered < gdk_pixbuf_get_height(pixbuf)) pixbuf = nullptr;
    std::optional<Image> image;
    if (pixbuf != nullptr && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        image = Image::bitmap(toBitmap(pixbuf, scale), orientationOf(pixbuf));
    }
    g_object_unref(loader);
    return image;
}

}  // namespace

std::optional<Size> ImageCodec::headerPixelSize(const foundation::Data& bytes) {
    return internal::headerPixelSize(bytes);
}

std::optional<Image> ImageCodec::decode(const foundation::Data& bytes, ImageFormat format, std::int64_t maxPixels,
                                        double scale) {
    if (scale <= 0 || !hasSignature(bytes, format) || isJPEGWithoutEnd(bytes)) return std::nullopt;
    SizeLimit limit{maxPixels};
    // A header that reads already tells of a size too large; the decoder's own report below holds either way.
    if (const auto declared = internal::headerPixelSize(bytes);
        declared && !limit.admits(std::int64_t(declared->width), std::int64_t(declared->height))) {
        return std::nullopt;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format == ImageFormat::png ? "png" : "jpeg", nullptr);
    if (loader == nullptr) return std::nullopt;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(limitSize), &limit);
    return load(loader, bytes, scale, limit);
}

std::optional<Image> ImageCodec::decode(const foundation::Data& bytes, double scale) {
    for (const auto format : {ImageFormat::png, ImageFormat::jpeg}) {
        if (hasSignature(bytes, format)) return decode(bytes, format, kMaxPixels, scale);
    }
    return std::nullopt;
}

foundation::Data ImageCodec::encodePNG(const Image& image) {
    const auto bitmap = image.pixels();
    GdkPixbuf* pixbuf = bitmap && bitmap->width > 0 && bitmap->height > 0 ? toPixbuf(*bitmap, true) : nullptr;
    return pixbuf ? save(pixbuf, "png", nullptr, nullptr) : foundation::Data{};
}

foundation::Data ImageCodec::encodeJPEG(const Image& image, double quality) {
    const auto bitmap = image.pixels();
    GdkPixbuf* pixbuf = bitmap && bitmap->width > 0 && bitmap->height > 0 ? toPixbuf(*bitmap, false) : nullptr;
    if (!pixbuf) return {};
    std::string level = std::to_string(std::lround(std::clamp(std::isnan(quality) ? 1.0 : quality, 0.0, 1.0) * 100));
    char qualityKey[] = "quality";
    char* keys[] = {qualityKey, nullptr};
    char* values[] = {level.data(), nullptr};
    foundation::Data bytes = save(pixbuf, "jpeg", keys, values);
    if (bytes.size() < 4 || image.orientation() == ImageOrientation::up) return bytes;
    return bytes.insert(exifOffset(bytes), exifOrientationSegment(exifValue(image.orientation())));
}

}  // namespace platform::ui
