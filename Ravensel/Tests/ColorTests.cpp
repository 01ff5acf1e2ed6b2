/*
 * Checks the hex colour reader against a table of texts and the palettes against known components.
 * The palette tests also compare addresses, so they tell one shared constant from two constants
 * that happen to be equal.
 */
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

using platform::ui::Color;

Color rgba(int red, int green, int blue, int alpha) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

TEST(ColorFromHexTest, ReadsThreeSixAndEightDigitFormsAndFallsBackForOtherLengths) {
    // Nearly transparent and not black, so a fallback cannot pass for a text that was read as
    // opaque black, such as "#GG0000".
    const Color fallback = rgba(1, 1, 0, 1);
    // The length picks the form, counted in characters without the outer spaces and the "#", and
    // the digits that could be read make one number. "12-345" counts six but reads only 0x12,
    // which lands in the low byte, blue; "#AÄB" counts three and reads 0xA, which doubles to blue
    // 0xAA.
    struct Case {
        const char* text;
        Color expected;
    } cases[] = {
        {"#F3F2F2", rgba(0xF3, 0xF2, 0xF2, 255)},
        {"#FFF", rgba(255, 255, 255, 255)},
        {"#0F0", rgba(0, 0xFF, 0, 255)},
        {" #ABC ", rgba(0xAA, 0xBB, 0xCC, 255)},
        {"#80FF0000", rgba(0xFF, 0, 0, 128)},  // alpha first
        {"#GG0000", rgba(0, 0, 0, 255)},       // six characters, no digit read
        {"12-345", rgba(0, 0, 0x12, 255)},     // inner "-" kept and counted; only "12" read
        {"0x00FF", rgba(0, 0, 0xFF, 255)},     // "0x" skipped but counted
        {"", fallback},
        {"#", fallback},
        {"#12345", fallback},
        {"#1234567", fallback},
        {"#123456789", fallback},
        {"#AÄB", rgba(0, 0, 0xAA, 255)},  // three characters (four bytes); only "A" read
    };
    for (const auto& c : cases) EXPECT_EQ(colorFromHex(c.text), c.expected) << "'" << c.text << "'";
}

TEST(PaletteTest, DeclarativeConstantsAreTheUIKitConstantsThemselves) {
    // Each pair must yield one object, so a palette that built an equal colour of its own would
    // fail here.
    EXPECT_EQ(&ColorPalette::gray3(), &UIColorPalette::gray3());
    EXPECT_EQ(&ColorPalette::searchBarBackground(), &UIColorPalette::searchBarBackground());
    EXPECT_EQ(&ColorPalette::foundationBlue50(), &UIColorPalette::brandAccessible1());
    EXPECT_EQ(&ColorPalette::colorTextPlaceholder(), &UIColorPalette::paletteNeutral50());
    // Equal values under two names stay two constants.
    EXPECT_EQ(UIColorPalette::paletteCloudBlue50(), UIColorPalette::vibrantBlue50());
    EXPECT_NE(&UIColorPalette::paletteCloudBlue50(), &UIColorPalette::vibrantBlue50());
}

TEST(PaletteTest, ConstantsHaveTheirComponentsAndAlpha) {
    // Rows whose expected value comes from colorFromHex also depend on that reader; the last one
    // gives it text without a "#".
    struct Case {
        const char* name;
        const Color& color;
        Color expected;
    } cases[] = {
        {"gray3", UIColorPalette::gray3(), colorFromHex("#F3F2F2")},
        {"blackTransparent16", UIColorPalette::blackTransparent16(), Color(0, 0, 0, 0.16)},
        {"flushMahoganyTransparent95", UIColorPalette::flushMahoganyTransparent95(),
         Color::rgb255(0xC2, 0x39, 0x34, 0.95)},
        {"koromiko", UIColorPalette::koromiko(), Color::rgb255(0xFF, 0xB7, 0x5D, 0.95)},
        {"paletteTeal50", UIColorPalette::paletteTeal50(), Color::rgb255(0x1D, 0x81, 0x79)},
        {"brandAccessible1", ColorPalette::brandAccessible1(), Color::rgb255(0x01, 0x76, 0xD3)},
        {"highlightSearchBackground", ColorPalette::highlightSearchBackground(), colorFromHex("FFF03F")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.color, c.expected) << c.name;
}

}  // namespace
}  // namespace ravensel
