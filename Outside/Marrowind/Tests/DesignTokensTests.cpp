/*
 * Checks numbered utility icons and colour tokens through the functions that screens call. Icons
 * come back as encoded bytes, which two helpers decode with the UI layer's codec, so the picture
 * tests compare premultiplied ARGB pixels. The icon tests cover tags, sizes, refused input, tint,
 * distinct glyphs and drawing from several threads. The colour test covers which tokens exist, one
 * exact value and the wrapper for backgrounds.
 */
#include "Outside/Marrowind/DesignTokens.h"
#include "Outside/Marrowind/UtilityIcon.h"

#include "Platform/UI/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace outside::marrowind {
namespace {

// The premultiplied ARGB pixel at (x, y) of an icon, as the UI layer decodes it.
std::uint32_t pixelAt(const Image& image, int x, int y) {
    const auto decoded = platform::ui::ImageCodec::decode(image.data());
    // A failed decode gives 0xDEADBEEF, which can't be mistaken for the 0 of a transparent pixel
    // that the corner checks expect.
    return decoded && decoded->pixels() ? decoded->pixels()->pixel(x, y) : 0xDEADBEEF;
}

TEST(UtilityIconTest, EveryIconTheScreensAskForIsDrawnTaggedWithItsNumber) {
    // Each pair is an icon number and a size in pixels; 31 is listed at two sizes.
    const std::pair<int, int> asked[] = {
        {19, 22}, {28, 22}, {31, 16}, {31, 14}, {36, 18}, {41, 24},  {49, 24},  {52, 18},
        {59, 22}, {66, 32}, {77, 18}, {79, 18}, {104, 18}, {171, 18}, {216, 64},
    };
    for (const auto& [number, size] : asked) {
        SCOPED_TRACE(number);
        const auto token = utilityIconToken(number);
        // ASSERT leaves the whole test at the first missing token, which keeps the dereferences
        // below from touching an empty optional.
        ASSERT_TRUE(token);
        EXPECT_EQ(token->number, number);
        EXPECT_FALSE(token->glyph.empty());
        const auto icon = qvdsIconUtility(number, Color{1, 1, 1, 1}, size);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->utilityIconNumber(), number);
        EXPECT_FALSE(icon->standardIconType());
        EXPECT_EQ(icon->width(), size);
        EXPECT_EQ(icon->height(), size);
        EXPECT_TRUE(Image::decode(icon->data()));
    }
}

TEST(UtilityIconTest, UnknownNumbersAndEmptySizesGiveNothing) {
    const std::pair<int, int> cases[] = {{0, 16}, {-31, 16}, {30, 16}, {100000, 16}, {31, 0}, {31, -16}};
    for (const auto& [number, size] : cases) {
        // Number 31 exists, so in its two rows only the size makes this false; in the other rows
        // the missing token does.
        EXPECT_FALSE(utilityIconToken(number) && size > 0) << number;
        EXPECT_FALSE(qvdsIconUtility(number, std::nullopt, size)) << number << " at " << size;
    }
    // Too large a size is reduced, not refused: 1 << 20 is 1048576, and the icon comes out at the
    // maximum side.
    const auto huge = qvdsIconUtility(31, std::nullopt, 1 << 20);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width(), kMaximumUtilityIconSide);
}

// The pixels of an icon as the UI layer decodes them (premultiplied ARGB).
std::vector<std::uint32_t> pixelsOf(const Image& image) {
    const auto decoded = platform::ui::ImageCodec::decode(image.data());
    return decoded && decoded->pixels() ? decoded->pixels()->premultipliedARGB : std::vector<std::uint32_t>{};
}

TEST(UtilityIconTest, DrawsItsGlyphInTheTintOnATransparentGround) {
    // The expected values are premultiplied: half-transparent red has alpha 0.5 * 255, rounded to
    // 0x80, and its red channel is scaled by that alpha to 0x80 as well, giving 0x80800000.
    const std::tuple<std::optional<Color>, std::uint32_t> cases[] = {
        {Color{0x74 / 255.0, 0x74 / 255.0, 0x74 / 255.0, 1}, 0xFF747474},
        {Color{1, 1, 1, 1}, 0xFFFFFFFF},
        {Color{1, 0, 0, 0.5}, 0x80800000},
        {std::nullopt, 0xFF000000},
    };
    for (const auto& [tint, solid] : cases) {
        SCOPED_TRACE(solid);
        const auto icon = qvdsIconUtility(31, tint, 48);
        ASSERT_TRUE(icon);
        // In a 48 pixel square, (0, 0) and (47, 47) are opposite corners, which this glyph leaves
        // uncovered.
        EXPECT_EQ(pixelAt(*icon, 0, 0), 0u);
        EXPECT_EQ(pixelAt(*icon, 47, 47), 0u);
        // The glyph's inside is the tint itself; the rest is transparent or the tint's edge.
        const auto pixels = pixelsOf(*icon);
        EXPECT_NE(std::find(pixels.begin(), pixels.end(), solid), pixels.end());
        // Counts partly covered edge pixels too, as any nonzero alpha qualifies. Of 2304 pixels,
        // the integer bounds allow 116 to 1151, which rules out both a nearly empty picture and a
        // filled square.
        const auto opaque = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 != 0; });
        EXPECT_GT(opaque, 48 * 48 / 20);
        EXPECT_LT(opaque, 48 * 48 / 2);
    }
}

TEST(UtilityIconTest, EachNumberIsItsOwnGlyph) {
    std::set<std::vector<std::uint32_t>> pictures;
    for (int number : {19, 28, 31, 36, 41, 49, 52, 59, 66, 77, 79, 104, 171, 216}) {
        // Tint and size are the same for all numbers, so only the glyph can make two pictures
        // differ; insert reports false when an equal picture is already in the set.
        const auto icon = qvdsIconUtility(number, Color{0, 0, 0, 1}, 24);
        ASSERT_TRUE(icon) << number;
        EXPECT_TRUE(pictures.insert(pixelsOf(*icon)).second) << number << " looks like another icon";
    }
}

TEST(UtilityIconTest, ThreadsDrawingAtOnceGetTheSamePictures) {
    const auto expected = pixelsOf(*qvdsIconUtility(171, Color{0, 0, 0, 1}, 32));
    // Sized before any thread starts and not resized afterwards, so each thread's reference stays
    // valid and each writes its own element without a lock.
    std::vector<std::vector<std::uint32_t>> drawn(8);
    std::vector<std::thread> threads;
    for (auto& pixels : drawn) {
        threads.emplace_back([&pixels] {
            // Each round overwrites the last, so the comparison below sees the picture of the
            // twentieth.
            for (int round = 0; round < 20; ++round) pixels = pixelsOf(*qvdsIconUtility(171, Color{0, 0, 0, 1}, 32));
        });
    }
    // All threads must have ended before their results are read.
    for (auto& thread : threads) thread.join();
    for (const auto& pixels : drawn) EXPECT_EQ(pixels, expected);
}

TEST(ColorTokenTest, TheTokensTheScreensAskForExistAndOthersDoNot) {
    for (int token : {6, 15, 43, 49}) EXPECT_TRUE(qvdsColorText(token)) << "text " << token;
    for (int token : {9, 19, 20, 44, 61}) EXPECT_TRUE(qvdsBackgroundColor(token)) << "background " << token;
    // These numbers are missing from both the text and the background colours, and the ColorBg
    // wrapper must give nothing for them too.
    for (int token : {0, -1, 7, 1000}) {
        EXPECT_FALSE(qvdsColorText(token)) << token;
        EXPECT_FALSE(qvdsBackgroundColor(token)) << token;
        EXPECT_FALSE(qvdsColor(ColorBg{token})) << token;
    }
    EXPECT_EQ(qvdsBackgroundColor(44), (Color{0x01 / 255.0, 0x76 / 255.0, 0xD3 / 255.0, 1}));
    EXPECT_EQ(qvdsColor(ColorBg{61}), qvdsBackgroundColor(61));
    EXPECT_EQ(qvdsColor(ColorBg{44}), qvdsBackgroundColor(44));
    // The feedback prompt's Yes button writes text colour 43 on background 20: they must differ.
    EXPECT_NE(qvdsColorText(43), qvdsBackgroundColor(20));
}

}  // namespace
}  // namespace outside::marrowind
