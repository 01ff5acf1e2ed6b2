/*
 * Checks how an action's picture, address and colour become a pair of icons, normal and inverted,
 * by sampling single pixels of the results. Picture bytes are tried first, the image provider is
 * asked only when they are missing or cannot be decoded, and a plain disc remains when both fail.
 * pairFor() runs the conversion at scale 3 and expects the pair before the call returns. The last
 * tests cover tinting on its own.
 */
#include "Platform/UI/Application.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Yarrowel/Images/ActionBarImageUtil.h"
#include "Yarrowel/Images/ImageDrawing.h"
#include "Yarrowel/Tests/ActionFixtures.h"

#include <gtest/gtest.h>

namespace yarrowel {
namespace {

namespace ui = platform::ui;

// Packs alpha, red, green and blue from the highest byte down, so opaque(0, 255, 0) is 0xFF00FF00.
uint32_t opaque(int red, int green, int blue) {
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// The pixel at a point (in points) of an image drawn at scale 3.
uint32_t at(const ui::Image& image, double x, double y) {
    // Points are multiplied by the scale and truncated: 16 becomes pixel 48 and 0.2 becomes pixel
    // 0. An image without pixels yields 0, the same value as a fully transparent pixel.
    auto pixels = image.pixels();
    return pixels ? pixels->pixel(int(x * pixels->scale), int(y * pixels->scale)) : 0;
}

class IconTest : public ::testing::Test {
protected:
    ActionBarImage pairFor(const ActionModel& model) {
        std::optional<ActionBarImage> made;
        // The callback writes to a local variable by reference, so it must run before this method
        // returns. If no pair arrives, the failure is reported and an empty pair lets the test
        // carry on.
        ActionBarImageUtil::actionBarImage(model, appearance, images, 3, [&](ActionBarImage pair) { made = pair; });
        EXPECT_TRUE(made) << "the pair was not made before returning";
        return made.value_or(ActionBarImage{});
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<FakeImageProvider> images = std::make_shared<FakeImageProvider>();
    std::shared_ptr<const YarrowelAppearance> appearance = configuration(images, nullptr)->appearance();
    const std::string redPNG = solidPNG(120, ui::Color::rgb255(255, 0, 0));
    const uint32_t red = opaque(255, 0, 0), green = opaque(0, 255, 0), blue = opaque(0, 0x70, 0xD2),
                   white = opaque(255, 255, 255);
};

TEST_F(IconTest, DecodedPictureOnItsColourAndInvertedOnWhite) {
    const auto pair = pairFor(action("call", "Call", redPNG, "https://host/never.png", "#00FF00"));
    // The bytes decode, so the address is not used at all.
    EXPECT_TRUE(images->keys().empty());
    EXPECT_EQ(pair.normal.size(), (ui::Size{32, 32}));
    EXPECT_EQ(at(pair.normal, 16, 16), red);
    // Near the left edge the sample misses the picture and hits the disc in the action's colour;
    // the corner sampled next lies outside the disc and is transparent.
    EXPECT_EQ(at(pair.normal, 4, 16), green);
    EXPECT_EQ(at(pair.normal, 0.2, 0.2), 0u);
    // The inverted icon keeps only the picture's shape: its red is replaced by blue, and the disc
    // turns white.
    EXPECT_EQ(at(pair.inverted, 16, 16), blue);
    EXPECT_EQ(at(pair.inverted, 4, 16), white);
}

TEST_F(IconTest, TabletIconsAreLarger) {
    // The idiom is set before the pair is made, as the canvas size, 36 points instead of 32,
    // depends on it.
    scope.app().currentDevice().idiom = ui::Idiom::pad;
    const auto pair = pairFor(action("call", "Call", redPNG));
    EXPECT_EQ(pair.normal.size(), (ui::Size{36, 36}));
    EXPECT_EQ(pair.inverted.size(), (ui::Size{36, 36}));
    EXPECT_EQ(at(pair.normal, 18, 18), red);
}

TEST_F(IconTest, WithoutIconSizesThePictureFillsTheCanvasWithoutDisc) {
    const auto pair = pairFor(action("call", "Call", redPNG, std::nullopt, "#00FF00", std::nullopt));
    // At 2 points from the edge the picture itself is hit, although a disc colour was given:
    // without icon sizes it covers the canvas.
    EXPECT_EQ(at(pair.normal, 2, 16), red);
    const auto empty = pairFor(action("none", "None", std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(at(empty.normal, 16, 16), 0u);
    EXPECT_EQ(at(empty.inverted, 16, 16), white);
}

TEST_F(IconTest, EmptyPictureWithAnIconSizeIsAPlainDiscInTheFallbackColour) {
    // "zz" is no valid colour, so the disc takes the fallback blue.
    const auto pair = pairFor(action("none", "None", std::nullopt, std::nullopt, "zz"));
    EXPECT_EQ(at(pair.normal, 16, 16), blue);
    EXPECT_EQ(at(pair.inverted, 16, 16), white);
}

TEST_F(IconTest, UndecodableBytesFetchTheUrlUnderTheActionsKey) {
    images->answer = ui::ImageCodec::decode(solidPNG(20, ui::Color::rgb255(255, 0, 0)));
    const auto pair = pairFor(action("log_call", "Call", std::string("not an image"), "https://host/call.png"));
    // The key is a fixed prefix followed by the action's name, and the provider is asked exactly
    // once.
    EXPECT_EQ(images->keys(), std::vector<std::string>{"action_bar_image_key_log_call"});
    EXPECT_EQ(at(pair.normal, 16, 16), red);
    // With no answer from the provider either, the result is the plain fallback disc and not a
    // missing pair.
    images->answer.reset();
    const auto none = pairFor(action("log_call", "Call", std::nullopt, "https://host/call.png"));
    EXPECT_EQ(at(none.normal, 16, 16), blue);
}

TEST_F(IconTest, ProviderAnsweringOnAnotherThreadStillCompletesOnce) {
    images->fromAnotherThread = true;
    images->answer = ui::ImageCodec::decode(redPNG);
    int calls = 0;
    ActionBarImageUtil::actionBarImage(action("a", "A", std::nullopt, "https://host/a.png"), appearance, images, 3,
                                       [&](ActionBarImage pair) {
                                           ++calls;
                                           EXPECT_EQ(at(pair.normal, 16, 16), red);
                                       });
    // Checked right after the call, so the answer from the other thread must have been handled by
    // then, and only once.
    EXPECT_EQ(calls, 1);
}

// No colour, a malformed colour and undecodable bytes each give no image. With both parts valid,
// the near-black pixels all take the given green while the size stays 4 by 4.
TEST_F(IconTest, ColouredImageNeedsBytesAndAValidColour) {
    EXPECT_FALSE(action("a", "A", redPNG).coloredImage());
    EXPECT_FALSE(action("a", "A", redPNG, std::nullopt, "#12").coloredImage());
    EXPECT_FALSE(action("a", "A", std::string("junk"), std::nullopt, "#00FF00").coloredImage());
    auto tinted = action("a", "A", solidPNG(4, ui::Color::rgb255(9, 9, 9)), std::nullopt, "#00FF00").coloredImage();
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), (ui::Size{4, 4}));
    EXPECT_EQ(at(*tinted, 2, 2), green);
}

// An image without content gives an empty result, so callers have to check before using it.
TEST_F(IconTest, TintingAnEmptyImageGivesNothing) {
    EXPECT_FALSE(tintedImage(ui::Image(), ui::Color::white(), 3));
    EXPECT_TRUE(tintedImage(*ui::ImageCodec::decode(redPNG), ui::Color::white(), 3));
}

}  // namespace
}  // namespace yarrowel
