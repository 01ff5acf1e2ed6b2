/*
 * Checks standard icons (type tag, side, background colour, size limits) and that Image::decode
 * refuses bytes that don't hold a whole image.
 */
#include "Outside/Marrowind/Image.h"
#include "Outside/Marrowind/StandardIcon.h"

#include <gtest/gtest.h>

namespace outside::marrowind {
namespace {

TEST(StandardIconTest, DrawsADecodableSquareTaggedWithItsType) {
    auto icon = qvdsIconStandard(30, std::nullopt, Color{1, 0, 0, 1}, 24);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->standardIconType(), 30);
    EXPECT_EQ(icon->width(), 24);
    EXPECT_EQ(icon->height(), 24);

    auto decoded = Image::decode(icon->data());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 24);
    EXPECT_EQ(decoded->height(), 24);
    // The type belongs to the Image object and isn't read back from the encoded bytes, so a
    // decoded copy has none.
    EXPECT_FALSE(decoded->standardIconType());
}

TEST(StandardIconTest, BackgroundColourChangesThePixels) {
    auto red = qvdsIconStandard(30, std::nullopt, Color{1, 0, 0, 1}, 8);
    auto blue = qvdsIconStandard(30, std::nullopt, Color{0, 0, 1, 1}, 8);
    auto clear = qvdsIconStandard(30, std::nullopt, std::nullopt, 8);
    ASSERT_TRUE(red && blue && clear);
    // Type and size are equal in all three, so a difference in the encoded bytes can only come
    // from the background.
    EXPECT_NE(red->data(), blue->data());
    EXPECT_NE(red->data(), clear->data());
}

TEST(StandardIconTest, SizeBounds) {
    EXPECT_FALSE(qvdsIconStandard(30, std::nullopt, std::nullopt, 0));
    EXPECT_FALSE(qvdsIconStandard(30, std::nullopt, std::nullopt, -5));
    // Sizes of 0 or less give nothing, while a size above the maximum is reduced to it.
    auto huge = qvdsIconStandard(30, std::nullopt, std::nullopt, 32767);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width(), kMaximumStandardIconSide);
}

TEST(ImageTest, RefusesBytesThatAreNoImage) {
    // Half of a real icon's bytes still begins like an image, and the last case is the eight-byte
    // PNG signature alone, so a good beginning must not be enough to pass.
    auto png = qvdsIconStandard(1, std::nullopt, std::nullopt, 16)->data();
    const platform::foundation::Data cases[] = {
        "",
        "<html><body>Not found</body></html>",
        png.substr(0, png.size() / 2),
        std::string("\x89PNG\r\n\x1a\n", 8),
    };
    for (const auto& data : cases) {
        SCOPED_TRACE(data.size());
        EXPECT_FALSE(Image::decode(data));
    }
}

}  // namespace
}  // namespace outside::marrowind
