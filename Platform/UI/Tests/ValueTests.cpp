/*
 * Checks the value types for geometry, colours, fonts and images: what they calculate, what counts
 * as equal, and which options a derived value keeps. The image tests decode a tiny PNG kept as
 * Base64 text, or write it to a temporary folder that a Bundle then reads, so they need no files
 * from outside. Most checks stand alone, but the count of missing images outlives a single lookup
 * and is therefore compared with its value before the lookups.
 */
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageCodec.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform::ui {
namespace {

// A 2 x 1 PNG: opaque red, then blue at half alpha.
const char kTwoPixelPNG[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=";

// The result is dereferenced unchecked, so the constant has to remain valid Base64.
foundation::Data twoPixelPNG() { return *foundation::base64Decoded(kTwoPixelPNG); }

TEST(GeometryTest, RectanglesWithNegativeSizesStandardiseAndCompare) {
    // A width of -4 from x 10 covers x 6 to 10, and the height covers y 10 to 16, with its middle
    // at 13.
    const Rect flipped{{10, 10}, {-4, 6}};
    EXPECT_EQ(flipped.standardized(), (Rect{{6, 10}, {4, 6}}));
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.midY(), 13);
    EXPECT_TRUE(flipped.contains({6, 10}));
    // The minimum edges belong to the rectangle and the maximum edges do not, so x 10 is already
    // outside.
    EXPECT_FALSE(flipped.contains({10, 10}));
    EXPECT_TRUE(flipped.intersects(Rect{{9, 15}, {5, 5}}));
    EXPECT_FALSE(flipped.intersects(Rect{{10, 10}, {5, 5}}));  // touching edges only
    // The insets are top 1, left 2, bottom 3 and right 4: the origin moves to (2, 1), the width is
    // 10 - 2 - 4 = 4 and the height 10 - 1 - 3 = 6.
    EXPECT_EQ((Rect{{0, 0}, {10, 10}}).insetBy({1, 2, 3, 4}), (Rect{{2, 1}, {4, 6}}));
    EXPECT_TRUE(AffineTransform{}.isIdentity());
    EXPECT_FALSE(AffineTransform::scale(2, 2).isIdentity());
}

TEST(ColorTest, ConstantsAreSharedObjectsAndEqualityComparesComponents) {
    // Compares addresses: asking twice gives the same object.
    EXPECT_EQ(&Color::system(SystemColor::blue), &Color::system(SystemColor::blue));
    EXPECT_EQ(Color::system(SystemColor::blue), Color::rgb255(0, 122, 255));
    EXPECT_EQ(Color::system(SystemColor::blue).systemName(), SystemColor::blue);
    // Equal to the system blue above, yet without a name: the name takes no part in equality,
    // while the colour space below does.
    EXPECT_EQ(Color::rgb255(0, 122, 255).systemName(), std::nullopt);
    EXPECT_NE(Color(1, 0, 0), Color(1, 0, 0, 1, ColorSpace::displayP3));
    // Components are clamped to 0 to 1, and 0.5 * 255 = 127.5 rounds up to 80 hex. Alpha is
    // written only when the colour is not opaque, as the next two lines show.
    EXPECT_EQ(Color(2, -1, 0.5).hexString(), "#FF0080");
    EXPECT_EQ(Color::white().withAlpha(0.5).hexString(), "#FFFFFF80");
    EXPECT_EQ(Color::clear().hexString(), "#00000000");
}

TEST(FontTest, TraitsAreAddedToTheFontsOwn) {
    const Font semibold = Font::system(20, FontWeight::semibold);
    // Semibold does not count as bold, so adding the bold trait below raises the weight to bold.
    // Heavy is beyond bold already and is not lowered.
    EXPECT_EQ(semibold.traits(), SymbolicTraits::none);
    EXPECT_EQ(semibold.withTraits(SymbolicTraits::bold | SymbolicTraits::italic),
              Font::system(20, FontWeight::bold).italic());
    EXPECT_EQ(Font::system(20, FontWeight::heavy).withTraits(SymbolicTraits::bold).weight(), FontWeight::heavy);
    // Adding no traits removes none either: the italic stays.
    EXPECT_EQ(semibold.italic().withTraits(SymbolicTraits::none).traits(), SymbolicTraits::italic);
}

TEST(FontTest, TextStylesHaveFixedSizesAndDerivedFontsKeepTheRest) {
    EXPECT_EQ(Font::style(TextStyle::body).pointSize(), 17);
    EXPECT_EQ(Font::style(TextStyle::headline).weight(), FontWeight::semibold);
    const Font caption = Font::style(TextStyle::caption, FontDesign::monospaced).bold().italic();
    EXPECT_EQ(caption.pointSize(), 12);
    EXPECT_EQ(caption.design(), FontDesign::monospaced);
    EXPECT_EQ(caption.weight(), FontWeight::bold);
    EXPECT_TRUE(caption.isItalic());
    EXPECT_EQ(caption.textStyle(), TextStyle::caption);
    // A new size breaks the tie to the text style, whereas bold and italic keep it.
    EXPECT_EQ(caption.withSize(30).textStyle(), std::nullopt);
    EXPECT_EQ(Font::boldSystem(14), Font::system(14, FontWeight::bold));
}

TEST(ImageCodecTest, DecodesPremultipliedPixelsAndRefusesOtherBytes) {
    const auto image = ImageCodec::decode(twoPixelPNG(), 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->kind(), ImageKind::bitmap);
    // Two by one pixels at scale 2 measure 1 by 0.5 points.
    EXPECT_EQ(image->size(), (Size{1, 0.5}));
    EXPECT_EQ(image->pixels()->pixel(0, 0), 0xFFFF0000u);
    // Pixels hold alpha in the top byte, then red, green and blue. Blue is multiplied by its
    // alpha: 255 * 128 / 255 = 128, or 80 hex.
    EXPECT_EQ(image->pixels()->pixel(1, 0), 0x80000080u);
    // The last of these is the start of the real PNG, so a proper beginning alone is not enough to
    // decode.
    for (const foundation::Data& bytes :
         {foundation::Data(), foundation::Data("not an image"), twoPixelPNG().substr(0, 40)}) {
        EXPECT_EQ(ImageCodec::decode(bytes), std::nullopt) << bytes.size();
    }
}

TEST(ImageTest, AssetsComeFromTheBundleAndDecodeOnFirstUse) {
    foundation::testing::TemporaryFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bundle looks for it.
    std::ofstream(folder.path() / "logo.png", std::ios::binary) << twoPixelPNG();
    std::ofstream(folder.path() / "broken.jpg", std::ios::binary) << "not a jpeg";
    auto bundle = std::make_shared<const foundation::Bundle>(folder.path());

    EXPECT_EQ(Image::named("missing", bundle), std::nullopt);
    EXPECT_EQ(Image::named("logo", nullptr), std::nullopt);
    const auto logo = Image::named("logo", bundle);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->kind(), ImageKind::asset);
    EXPECT_EQ(logo->size(), (Size{2, 1}));
    EXPECT_EQ(*logo, *Image::named("logo", bundle));
    // Two lookups give equal values but separate objects.
    EXPECT_FALSE(logo->isSameObject(*Image::named("logo", bundle)));

    const auto broken = Image::named("broken", bundle);
    // The lookup succeeds because it does not decode the file; the bad content shows only
    // afterwards, as an image without a bitmap and of zero size.
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->hasBitmap());
    EXPECT_EQ(broken->size(), (Size{0, 0}));
}

TEST(ImageTest, AnAssetTakesItsSharpestFileAtThatScaleAndAMissingOneIsCountedOnce) {
    foundation::testing::TemporaryFolder folder;
    const auto write = [&](const char* file) { std::ofstream(folder.path() / file, std::ios::binary) << twoPixelPNG(); };
    // Every file gets the same PNG bytes, even the one named .jpg, so a size differs only through
    // the scale in the file name.
    for (const char* file : {"icon.png", "icon@2x.png", "icon@3x.png", "badge.png", "badge@2x.jpg", "mark@3x.png"}) {
        write(file);
    }
    auto bundle = std::make_shared<const foundation::Bundle>(folder.path());
    // The badge has a plain .png and a sharper .jpg: the higher scale wins over the file type. For
    // the mark, the only file is used.
    const std::tuple<const char*, double> cases[] = {{"icon", 3}, {"badge", 2}, {"mark", 3}};
    for (const auto& [name, scale] : cases) {
        const auto image = Image::named(name, bundle);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->scale(), scale) << name;
        // At scale 3 the 2 by 1 pixels give 2/3 by 1/3 of a point.
        EXPECT_EQ(image->size(), (Size{2 / scale, 1 / scale})) << name;
    }

    const auto missedBefore = foundation::missingImageCount();
    EXPECT_EQ(Image::named("absent", bundle), std::nullopt);
    EXPECT_EQ(Image::named("absent", bundle), std::nullopt);
    EXPECT_EQ(Image::named("icon@4x", bundle), std::nullopt);
    // Three failed lookups but two misses: "absent" is counted once, and "icon@4x" is a name of
    // its own.
    EXPECT_EQ(foundation::missingImageCount(), missedBefore + 2);
    // The same name missing from another bundle is another miss.
    foundation::testing::TemporaryFolder other;
    EXPECT_EQ(Image::named("absent", std::make_shared<const foundation::Bundle>(other.path())), std::nullopt);
    EXPECT_EQ(foundation::missingImageCount(), missedBefore + 3);
}

TEST(ImageTest, OptionsMakeNewValuesThatCompareBySourceAndOptions) {
    const Image plus = Image::system("plus");
    const Image tinted = plus.withRenderingMode(RenderingMode::alwaysTemplate).withTint(Color::white());
    // The options went into a new value; the image they started from is unchanged.
    EXPECT_EQ(plus.renderingMode(), RenderingMode::automatic);
    EXPECT_EQ(tinted.renderingMode(), RenderingMode::alwaysTemplate);
    EXPECT_EQ(tinted.tint(), Color::white());
    EXPECT_NE(plus, tinted);
    EXPECT_EQ(tinted, Image::system("plus").withRenderingMode(RenderingMode::alwaysTemplate).withTint(Color::white()));
    EXPECT_NE(Image::system("plus"), Image::system("plus", {.pointSize = 20, .weight = {}}));
    EXPECT_TRUE(plus.isSameObject(plus));

    const Image stretched = plus.resizable();
    EXPECT_TRUE(stretched.isResizable());
    EXPECT_EQ(stretched.resizingMode(), ResizingMode::stretch);
    EXPECT_EQ(stretched.capInsets(), EdgeInsets{});
    EXPECT_EQ(Image().kind(), ImageKind::empty);
    EXPECT_EQ(Image().size(), (Size{0, 0}));
}

// Every empty image is one value; its options make new values and leave the others empty and plain.
TEST(ImageTest, EmptyImagesAreOneValueThatOptionsNeverChange) {
    const Image first;
    const Image second;
    EXPECT_TRUE(first.isSameObject(second));
    const Image tinted = first.withTint(Color::white()).withRenderingMode(RenderingMode::alwaysTemplate);
    const Image stretched = second.resizable({1, 2, 3, 4}, ResizingMode::tile);
    EXPECT_FALSE(tinted.isSameObject(first));
    EXPECT_EQ(tinted.tint(), Color::white());
    EXPECT_TRUE(stretched.isResizable());
    // Runs after the options were applied to first and second, so a change leaking into the shared
    // empty value would show here, in a newly made image too.
    for (const Image& plain : {first, second, Image()}) {
        EXPECT_EQ(plain.kind(), ImageKind::empty);
        EXPECT_EQ(plain.tint(), std::nullopt);
        EXPECT_EQ(plain.renderingMode(), RenderingMode::automatic);
        EXPECT_FALSE(plain.isResizable());
        EXPECT_EQ(plain, Image());
    }
}

}  // namespace
}  // namespace platform::ui
