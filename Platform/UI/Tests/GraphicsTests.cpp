#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/Path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

namespace platform::ui {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Whether two ARGB words differ by at most `tolerance` in every channel (JPEG is lossy).
bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// `width` x `height` pixels in four quadrants: red top left, green top right, blue bottom left, white.
Image quadrants(int width, int height, ImageOrientation orientation) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2, top = y < height / 2;
            bitmap->premultipliedARGB.push_back(top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite));
        }
    }
    return Image::bitmap(bitmap, orientation);
}

TEST(PathTest, RoundedRectangleRoundsOnlyTheChosenCorners) {
    const Rect rect{{10, 20}, {100, 50}};
    struct Case {
        RectCorners corners;
        Size radii;
        size_t curves;
        Point start;
    };
    const auto top = RectCorners::topLeft | RectCorners::topRight;
    for (const Case& c : {Case{RectCorners::all, {8, 8}, 4, {18, 20}}, Case{top, {10, 10}, 2, {20, 20}},
                          Case{RectCorners(0), {10, 10}, 0, {10, 20}}, Case{RectCorners::bottomRight, {80, 80}, 1, {10, 20}},
                          Case{RectCorners::all, {0, 12}, 0, {10, 20}}}) {
        const Path path = Path::roundedRect(rect, c.corners, c.radii);
        size_t curves = 0;
        for (const auto& element : path.elements()) curves += std::holds_alternative<PathCurve>(element);
        EXPECT_EQ(curves, c.curves) << int(c.corners);
        EXPECT_EQ(std::get<PathMove>(path.elements().front()).to, c.start) << int(c.corners);
        EXPECT_TRUE(std::holds_alternative<PathClose>(path.elements().back()));
        EXPECT_EQ(path.bounds(), rect) << int(c.corners);  // radii beyond half a side are clamped
    }
}

TEST(PathTest, ArcsRunTheWayAskedAndJoinTheCurrentPoint) {
    Path quarter;
    quarter.move({0, 0});
    quarter.arc({50, 50}, 10, 0, std::numbers::pi / 2, true);  // right edge down to the bottom, on screen
    ASSERT_EQ(quarter.elements().size(), 3u);
    EXPECT_EQ(std::get<PathLine>(quarter.elements()[1]).to, (Point{60, 50}));
    const auto end = std::get<PathCurve>(quarter.elements()[2]).to;
    EXPECT_NEAR(end.x, 50, 1e-9);
    EXPECT_NEAR(end.y, 60, 1e-9);

    Path longWay;
    longWay.arc({0, 0}, 1, 0, std::numbers::pi / 2, false);  // three quarters counter-clockwise
    EXPECT_EQ(longWay.elements().size(), 4u);  // a move and three quarter curves
    EXPECT_NEAR(longWay.bounds().minY(), -1.0, 0.01);
}

TEST(GraphicsImageRendererTest, FillsAndStrokesPathsAtTheScale) {
    GraphicsImageRenderer renderer({40, 20}, 2);
    auto image = renderer.image([](GraphicsContext& context) {
        context.setFillColor(Color(1, 0, 0));
        context.fill(Path::roundedRect({{0, 0}, {20, 20}}, RectCorners::topLeft, {10, 10}));
        Path line;
        line.move({30, 0});
        line.line({30, 20});
        context.setStrokeColor(Color(0, 0, 1));
        context.setLineWidth(2);
        context.stroke(line);
    });
    ASSERT_TRUE(image);
    const auto pixels = image->pixels();
    ASSERT_EQ(pixels->width, 80);
    ASSERT_EQ(pixels->height, 40);
    EXPECT_EQ(image->size(), (Size{40, 20}));
    EXPECT_EQ(pixels->pixel(2, 2), 0u);          // outside the rounded corner: untouched, transparent
    EXPECT_EQ(pixels->pixel(36, 2), kRed);       // the square top right corner is filled
    EXPECT_EQ(pixels->pixel(2, 38), kRed);
    EXPECT_EQ(pixels->pixel(60, 20), kBlue);     // on the stroke
    EXPECT_EQ(pixels->pixel(66, 20), 0u);        // beside it

    EXPECT_FALSE(GraphicsImageRenderer({0, 10}, 2).image([](GraphicsContext&) {}));
    EXPECT_FALSE(GraphicsImageRenderer({10, 10}, 0).image([](GraphicsContext&) {}));
}

TEST(GraphicsImageRendererTest, TintsAPictureWithColourBurnThenSourceIn) {
    auto picture = GraphicsImageRenderer({4, 4}, 1).image([](GraphicsContext& context) {
        context.setFillColor(Color(0.2, 0.2, 0.2));
        context.fill(Rect{{0, 0}, {2, 4}});  // the picture covers its left half
    });
    ASSERT_TRUE(picture);
    auto tinted = GraphicsImageRenderer({4, 4}, 1).image([&](GraphicsContext& context) {
        context.setFillColor(Color(0, 1, 0));
        context.translate(0, 4);
        context.scale(1, -1);
        context.setBlendMode(BlendMode::colorBurn);
        context.drawBitmap(*picture, {{0, 0}, {4, 4}});
        context.setBlendMode(BlendMode::sourceIn);
        context.fill(Rect{{0, 0}, {4, 4}});
    });
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->pixels()->pixel(0, 0), kGreen);
    EXPECT_EQ(tinted->pixels()->pixel(1, 3), kGreen);
    EXPECT_EQ(tinted->pixels()->pixel(3, 0), 0u);
}

// Stored pixels with each orientation go through JPEG and come back with it; drawn upright, the red
// and green quadrants land where the orientation puts them.
TEST(ImageCodecTest, JpegRoundTripsKeepEachExifOrientationAndDrawingMakesThemUpright) {
    struct Case {
        ImageOrientation orientation;
        Size upright;
        Point red, green;
    };
    const Case cases[] = {
        {ImageOrientation::up, {64, 32}, {16, 8}, {48, 8}},
        {ImageOrientation::upMirrored, {64, 32}, {48, 8}, {16, 8}},
        {ImageOrientation::down, {64, 32}, {48, 24}, {16, 24}},
        {ImageOrientation::downMirrored, {64, 32}, {16, 24}, {48, 24}},
        {ImageOrientation::leftMirrored, {32, 64}, {8, 16}, {8, 48}},
        {ImageOrientation::right, {32, 64}, {24, 16}, {24, 48}},
        {ImageOrientation::rightMirrored, {32, 64}, {24, 48}, {24, 16}},
        {ImageOrientation::left, {32, 64}, {8, 48}, {8, 16}},
    };
    for (const auto& c : cases) {
        const auto bytes = ImageCodec::encodeJPEG(quadrants(64, 32, c.orientation), 1);
        auto decoded = ImageCodec::decode(bytes);
        ASSERT_TRUE(decoded) << int(c.orientation);
        EXPECT_EQ(decoded->orientation(), c.orientation);
        EXPECT_EQ(decoded->pixels()->width, 64);  // kept as stored
        EXPECT_EQ(decoded->size(), c.upright);

        auto upright = GraphicsImageRenderer(decoded->size(), 1).image([&](GraphicsContext& context) {
            context.draw(*decoded, {{0, 0}, decoded->size()});
        });
        ASSERT_TRUE(upright);
        EXPECT_TRUE(near(upright->pixels()->pixel(int(c.red.x), int(c.red.y)), kRed, 40)) << int(c.orientation);
        EXPECT_TRUE(near(upright->pixels()->pixel(int(c.green.x), int(c.green.y)), kGreen, 40)) << int(c.orientation);
    }
}

// The header's size comes back without the pixels being made: a JPEG whose frame header claims
// 30000 x 20000 pixels is read as such although its data holds 8 x 4.
TEST(ImageCodecTest, HeaderPixelSizeReadsTheDeclaredSizeOnly) {
    auto small = ImageCodec::encodeJPEG(quadrants(8, 4, ImageOrientation::up), 0.9);
    auto huge = small;
    const auto frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge.replace(frame + 5, 4, std::string("\x4E\x20\x75\x30", 4));  // height 20000, width 30000

    EXPECT_EQ(ImageCodec::headerPixelSize(small), (Size{8, 4}));
    EXPECT_EQ(ImageCodec::headerPixelSize(huge), (Size{30000, 20000}));
    EXPECT_EQ(ImageCodec::headerPixelSize(ImageCodec::encodePNG(quadrants(3, 5, ImageOrientation::up))),
              (Size{3, 5}));
    EXPECT_EQ(ImageCodec::headerPixelSize(std::string("GIF89a\x10\x00\x20\x00", 10)), (Size{16, 32}));
    EXPECT_EQ(ImageCodec::headerPixelSize("no picture at all"), std::nullopt);
    EXPECT_EQ(ImageCodec::headerPixelSize(""), std::nullopt);
    EXPECT_EQ(ImageCodec::headerPixelSize(huge.substr(0, frame + 6)), std::nullopt);  // cut in the frame header
}

// A file cut short after its header and some rows is no image, not a picture with blank rows.
TEST(ImageCodecTest, FilesCutShortAreNoImage) {
    for (const auto& bytes : {ImageCodec::encodePNG(quadrants(64, 400, ImageOrientation::up)),
                              ImageCodec::encodeJPEG(quadrants(64, 400, ImageOrientation::up), 0.9)}) {
        ASSERT_TRUE(ImageCodec::decode(bytes));
        EXPECT_EQ(ImageCodec::decode(bytes.substr(0, bytes.size() / 2)), std::nullopt);
    }
}

TEST(ImageCodecTest, PngKeepsPixelsAndAlphaAndNothingIsEncodedWithoutABitmap) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = 3;
    bitmap->height = 1;
    bitmap->premultipliedARGB = {kBlue, 0x00000000, 0x80800000};  // opaque, clear, half-transparent red
    const auto bytes = ImageCodec::encodePNG(Image::bitmap(bitmap));
    auto decoded = ImageCodec::decode(bytes, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels()->premultipliedARGB, bitmap->premultipliedARGB);
    EXPECT_EQ(decoded->size(), (Size{1.5, 0.5}));
    EXPECT_EQ(decoded->orientation(), ImageOrientation::up);

    EXPECT_TRUE(ImageCodec::encodePNG(Image()).empty());
    EXPECT_TRUE(ImageCodec::encodeJPEG(Image::system("doc.on.doc"), 0.7).empty());
}

}  // namespace
}  // namespace platform::ui
