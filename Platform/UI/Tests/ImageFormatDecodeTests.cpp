// Decoding bytes of untrusted origin: only the format asked for, by its signature and its own decoder,
// and only up to a pixel count.
#include "Platform/UI/ImageCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform::ui {
namespace {

Image solid(int width, int height) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->premultipliedARGB.assign(static_cast<size_t>(width * height), 0xFF336699u);
    return Image::bitmap(bitmap);
}

// A 1 x 1 GIF.
const std::string kGIF(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    43);

TEST(ImageFormatDecodeTest, OnlyBytesOfTheFormatAskedForAndWithinThePixelLimitDecode) {
    const auto png = ImageCodec::encodePNG(solid(4, 5));
    const auto jpeg = ImageCodec::encodeJPEG(solid(4, 5), 0.9);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    const struct {
        const char* what;
        std::string bytes;
        ImageFormat format;
        std::int64_t maxPixels;
        bool decodes;
    } cases[] = {
        {"a PNG as PNG", png, ImageFormat::png, 20, true},
        {"a JPEG as JPEG", jpeg, ImageFormat::jpeg, 20, true},
        {"a JPEG held to PNG", jpeg, ImageFormat::png, 20, false},
        {"a PNG held to JPEG", png, ImageFormat::jpeg, 20, false},
        {"a GIF held to PNG", kGIF, ImageFormat::png, 20, false},
        {"a PNG one pixel over the limit", png, ImageFormat::png, 19, false},
        {"a JPEG one pixel over the limit", jpeg, ImageFormat::jpeg, 19, false},
        {"a PNG cut short", png.substr(0, png.size() / 2), ImageFormat::png, 20, false},
        {"the PNG signature alone", png.substr(0, 8), ImageFormat::png, 20, false},
        {"nothing", "", ImageFormat::png, 20, false},
    };
    for (const auto& c : cases) {
        auto image = ImageCodec::decode(c.bytes, c.format, c.maxPixels);
        EXPECT_EQ(image.has_value(), c.decodes) << c.what;
        if (image) {
            EXPECT_EQ(image->size(), (Size{4, 5})) << c.what;
        }
    }
}

}  // namespace
}  // namespace platform::ui
