// Decoding bytes of untrusted origin: only PNG and JPEG (or the one format asked for), by signature and
// each format's own decoder, and only up to the size bounds, refused from the header.
#include "Platform/UI/ImageCodec.h"
#include "TestSupport/Bombs.h"
#include "TestSupport/PeakMemory.h"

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

// What a server sends as an avatar or an icon is decoded only within the bounds, and a file over them costs
// no more than its header: a PNG whose 12000 x 12000 pixels are really in it, a 58-byte BMP that claims
// 268 million rows, a JPEG whose header claims 30000 x 20000. Pictures within the bounds still decode.
TEST(ImageFormatDecodeTest, ImagesOverTheBoundsOrOfAnotherFormatAreRefusedWithoutTheirPixelsBeingMade) {
    auto claimsMore = ImageCodec::encodeJPEG(solid(8, 4), 0.9);
    const auto frame = claimsMore.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    claimsMore.replace(frame + 5, 4, std::string("\x4E\x20\x75\x30", 4));  // height 20000, width 30000
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"a PNG of 12000 x 12000 pixels", testsupport::blackPNG(12000, 12000)},
        {"a PNG of 7000 x 7000 pixels (49 million)", testsupport::blackPNG(7000, 7000)},
        {"a PNG one pixel wider than a side may be", testsupport::blackPNG(ImageCodec::kMaxPixelsPerSide + 1, 1)},
        {"a BMP of 1 x 268435456 pixels", testsupport::tallBMP(268435456)},
        {"a JPEG whose header claims 30000 x 20000", claimsMore},
        {"a GIF", kGIF},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        std::optional<Image> image;
        const auto growth = testsupport::peakResidentGrowth([&] { image = ImageCodec::decode(c.bytes); });
        EXPECT_FALSE(image);
        EXPECT_LT(growth, 16 << 20);
    }

    const struct {
        const char* what;
        std::string bytes;
        Size size;
    } decoded[] = {
        {"an icon", ImageCodec::encodePNG(solid(64, 64)), {64, 64}},
        {"a PNG as wide as a side may be", testsupport::blackPNG(ImageCodec::kMaxPixelsPerSide, 2),
         {double(ImageCodec::kMaxPixelsPerSide), 2}},
        {"a JPEG photo", ImageCodec::encodeJPEG(solid(640, 480), 0.8), {640, 480}},
    };
    for (const auto& c : decoded) {
        SCOPED_TRACE(c.what);
        const auto image = ImageCodec::decode(c.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
    }
}

}  // namespace
}  // namespace platform::ui
