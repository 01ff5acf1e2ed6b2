/*
 * Runs a table of texts through colorFromHexValue, comparing each with its exact colour or with
 * nothing.
 */
#include "Outside/Marrowind/ColorFromHex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace outside::marrowind {
namespace {

// "#2E844G", "# 2E844" and "#-E844A" have the right length and number sign, so only the digit
// check refuses them.
TEST(ColorFromHexValueTest, OnlyANumberSignAndSixHexDigitsMakeAnOpaqueColour) {
    const struct {
        std::string text;
        std::optional<Color> expected;
    } cases[] = {
        {"#2E844A", Color{0x2E / 255.0, 0x84 / 255.0, 0x4A / 255.0, 1}},
        {"#fe9339", Color{0xFE / 255.0, 0x93 / 255.0, 0x39 / 255.0, 1}},
        {"#000000", Color{0, 0, 0, 1}},
        {"#FFFFFF", Color{1, 1, 1, 1}},
        {"2E844A", std::nullopt},
        {"#2E844", std::nullopt},
        {"#2E844A00", std::nullopt},
        {"#2E844G", std::nullopt},
        {"# 2E844", std::nullopt},
        {"#-E844A", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the text in a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorFromHexValue(c.text), c.expected);
    }
}

}  // namespace
}  // namespace outside::marrowind
