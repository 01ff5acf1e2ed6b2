/*
 * Draws small declarative trees and checks the resulting pixels: positions and colours for layout,
 * shapes, lists, images and presentations, and ink extents for text. Most tests call the picture
 * helper with a tree and a canvas size in points, then read colours or ink back at point
 * coordinates; two go through a Host and renderPNG directly, to compare bytes and to check errors.
 * The expected coordinates assume that a tree smaller than its canvas is centred and that a point
 * is two pixels wide.
 */
#include "Platform/Render/Tests/PictureTesting.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/UI/FontRegistry.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace platform::render {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
using testing::near;
using testing::Sample;
using testing::picture;

// The rectangle takes its size from the fixed frame around it, so each box covers a known area: a
// 20 x 20 one centred in a 100 x 100 canvas spans 40 to 60 both ways.
d::Element box(ui::Color color, double width, double height) {
    return d::rectangle().fill(color).frame({.width = width, .height = height});
}

struct LayoutCase {
    const char* name;
    std::function<d::Element()> tree;
    std::vector<Sample> samples;
};

// Each tree is drawn in a 100 x 100 canvas, centred; samples are in points.
TEST(DeclarativePictureTest, LayoutPlacesChildrenWhereTheirContainersSay) {
    ui::testing::ApplicationScope scope;
    // Sample points follow from the centring. In the first case two 20-high boxes and a spacing of
    // 10 make 50, so the column runs from 25 to 75: red to 45, a gap to 55, then blue. For the
    // shadow, the box spans 30 to 70 and its shadow, moved by 10, spans 40 to 80, so (65, 75) is
    // shadow alone. In the offset case red is laid out at x 40 to 60 but drawn at 70 to 90, and
    // blue still starts at y 50.
    const LayoutCase cases[] = {
        {"a vertical stack puts its children under each other with its spacing",
         [] { return d::vstack({.spacing = 10.0}, box(kRed, 50, 20), box(kBlue, 50, 20)); },
         {{50, 30, kRed}, {50, 50, kWhite}, {50, 70, kBlue}, {20, 50, kWhite}}},
        {"a horizontal stack aligns its children at the top when told",
         [] { return d::hstack({.alignment = d::Alignment::top, .spacing = 0.0}, box(kRed, 20, 40), box(kBlue, 20, 10)); },
         {{40, 35, kRed}, {60, 35, kBlue}, {60, 45, kWhite}, {40, 65, kRed}}},
        {"a group shown on its own lines up its children as a vertical stack",
         [] { return d::group(box(kRed, 20, 20), box(kBlue, 20, 20)); },
         {{50, 35, kRed}, {50, 50, kWhite}, {50, 60, kBlue}}},
        {"padding insets the content within its background",
         [] { return box(kGreen, 20, 20).padding(10).background(kRed); },
         {{50, 50, kGreen}, {32, 50, kRed}, {50, 68, kRed}, {28, 50, kWhite}}},
        {"a fixed frame is centred in a larger one",
         [] { return box(kBlue, 20, 20).frame({.width = 60, .height = 60}).background(kRed); },
         {{50, 50, kBlue}, {42, 42, kBlue}, {25, 25, kRed}, {75, 75, kRed}, {10, 10, kWhite}}},
        {"a frame's alignment puts the content in its corner",
         [] { return box(kBlue, 20, 20).frame({.width = 60, .height = 60, .alignment = d::Alignment::bottomTrailing}).background(kRed); },
         {{70, 70, kBlue}, {30, 30, kRed}}},
        {"a spacer pushes the stack's children to its ends",
         [] { return d::hstack({.spacing = 0.0}, box(kRed, 20, 20), d::spacer(), box(kBlue, 20, 20)); },
         {{5, 50, kRed}, {95, 50, kBlue}, {50, 50, kWhite}}},
        {"a maximum width of infinity takes the whole width",
         [] { return d::rectangle().fill(kRed).frame({.height = 20}).frame({.maxWidth = d::FrameSpec::infinity}); },
         {{1, 50, kRed}, {99, 50, kRed}, {50, 30, kWhite}}},
        {"a minimum height grows a smaller content",
         [] { return box(kRed, 20, 10).frame({.minHeight = 40}).background(kBlue); },
         {{50, 50, kRed}, {50, 35, kBlue}, {50, 25, kWhite}}},
        {"a rounded rectangle leaves its corners to what is under it",
         [] { return d::roundedRectangle(20).fill(kRed).frame({.width = 60, .height = 60}).background(kBlue); },
         {{21, 21, kBlue}, {50, 21, kRed}, {21, 50, kRed}}},
        {"a clip shape leaves a rounded corner transparent",
         [] { return box(kRed, 60, 60).clipShape(d::roundedRectangle(20)); },
         {{21, 21, kWhite}, {50, 21, kRed}, {50, 50, kRed}}},
        {"a circle fills the largest round in its frame",
         [] { return d::circle().fill(kBlue).frame({.width = 80, .height = 40}); },
         {{50, 50, kBlue}, {25, 50, kWhite}, {50, 31, kBlue}}},
        {"a higher z-index draws above later siblings",
         [] { return d::zstack(d::Alignment::center, box(kRed, 40, 40).zIndex(1), box(kBlue, 60, 60)); },
         {{50, 50, kRed}, {25, 25, kBlue}}},
        {"an overlay sits at its alignment over the content",
         [] { return box(kRed, 60, 60).overlay(box(kBlue, 10, 10), d::Alignment::bottomTrailing); },
         {{75, 75, kBlue}, {65, 65, kRed}}},
        {"opacity lets the background through",
         [] { return box(kRed, 40, 40).opacity(0.5); },
         {{50, 50, ui::Color(1, 0.5, 0.5)}}},
        {"a shadow falls beside the content by its offset",
         [] { return box(kRed, 40, 40).shadow(kBlue, 0, 10, 10); },
         {{50, 50, kRed}, {65, 75, kBlue}, {75, 65, kBlue}, {25, 75, kWhite}}},
        {"an offset moves the drawing, not the layout",
         [] { return d::vstack({.spacing = 0.0}, box(kRed, 20, 20).offset(30, 0), box(kBlue, 20, 20)); },
         {{75, 45, kRed}, {45, 45, kWhite}, {50, 55, kBlue}}},
        {"a scroll view shows its content from the top and clips it",
         [] {
             // The scroll view gets 50 points and green the other 50. Its content is 230 high: red
             // takes 0 to 30 and blue would run on to 230, so blue at 40 and green from 60 on show
             // that the content starts at the top and ends with the frame.
             return d::vstack({.spacing = 0.0},
                              d::scrollView({}, d::vstack({.spacing = 0.0}, box(kRed, 100, 30), box(kBlue, 100, 200)))
                                  .frame({.height = 50}),
                              box(kGreen, 100, 50));
         },
         {{50, 10, kRed}, {50, 40, kBlue}, {50, 60, kGreen}, {50, 95, kGreen}}},
        {"a list with a section puts its rows in a white card on the grouped background",
         [] { return d::list(d::section(std::nullopt, {box(kRed, 20, 20)})); },
         {{5, 42, ui::Color::system(ui::SystemColor::groupedBackground)}, {42, 42, kRed}, {70, 42, kWhite},
          {50, 80, ui::Color::system(ui::SystemColor::groupedBackground)}}},
        {"a plain list draws a separator under each row and a row's badge at its trailing end",
         [] { return d::list(box(kRed, 20, 20).badge(7)).listStyle(d::ListStyle::plain); },
         {{26, 22, kRed}, {50, 22, kWhite}, {50, 43.8, ui::Color::rgb255(198, 198, 200)}}},
        {"a navigation stack shows its top screen under a bar",
         [] { return d::navigationStack(d::rectangle().fill(kBlue).navigationTitle("Inbox")); },
         {{5, 5, ui::Color::rgb255(249, 249, 249)}, {5, 60, kBlue}}},
        {"a stroked shape leaves its inside unfilled",
         [] { return d::rectangle().stroke({.color = kBlue, .lineWidth = 4}).frame({.width = 60, .height = 60}); },
         {{21, 50, kBlue}, {50, 50, kWhite}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = picture(c.tree(), {100, 100});
        ASSERT_TRUE(shown.valid());
        // 100 points at 2 pixels per point, the ratio that the halving of pixel indices in the
        // helpers below relies on.
        EXPECT_EQ(shown.width(), 200);
        for (const auto& sample : c.samples) {
            EXPECT_TRUE(near(shown.at(sample.x, sample.y), sample.color)) << "at " << sample.x << "," << sample.y;
        }
    }
}

// The rows of the column at x where something is drawn, as the first and last inked row (points).
std::pair<double, double> inkedRows(const testing::Picture& shown, double x) {
    // -1 stands for no ink yet, and both stay -1 for a blank column, which the caller tests by the
    // sign of the first.
    double first = -1, last = -1;
    for (int row = 0; row < shown.height(); ++row) {
        if (!shown.inked(x, row / 2.0)) continue;
        if (first < 0) first = row / 2.0;
        last = row / 2.0;
    }
    return {first, last};
}

// The height of the text's band: a text on a red background, its top left in the canvas's corner.
double textBand(d::Element text) {
    // The background makes the text's whole box count as ink, whatever its glyphs cover. The
    // spacer takes the height left over and the unlimited frame fills the canvas, which keeps the
    // box from being centred.
    const auto shown = picture(d::vstack({.alignment = d::Alignment::leading, .spacing = 0.0},
                                         std::move(text).background(kRed), d::spacer())
                                   .frame({.maxWidth = d::FrameSpec::infinity, .maxHeight = d::FrameSpec::infinity,
                                           .alignment = d::Alignment::topLeading}),
                               {300, 200});
    const auto [first, last] = inkedRows(shown, 0.5);
    // Both ends are inked rows half a point high, so the last one's height is added: rows 0 to
    // 23.5 make 24 points.
    return first < 0 ? 0 : last - first + 0.5;
}

TEST(DeclarativePictureTest, TextWrapsAtItsWidthAndEllipsisesAtItsLineLimit) {
    ui::testing::ApplicationScope scope;
    const auto words = [] { return d::text("many words wrap here").font(ui::Font::system(20)); };
    const double oneLine = textBand(words());
    ASSERT_GT(oneLine, 15);
    EXPECT_LT(oneLine, 30);
    const double wrapped = textBand(words().frame({.width = 120}));
    // The allowance is a quarter of a line: with a line of 24 points, 42 to 54 pass, so neither
    // one line nor three would.
    EXPECT_NEAR(wrapped, 2 * oneLine, oneLine * 0.25) << "two lines at 120 points";
    const double limited = textBand(words().lineLimit(1).frame({.width = 120}));
    EXPECT_NEAR(limited, oneLine, 1) << "one line with an ellipsis";

    // The ellipsised line stays inside its 120 points: nothing is drawn right of them.
    const auto shown = picture(words().lineLimit(1).frame({.width = 120}).foregroundColor(ui::Color::black()), {300, 100});
    // The 120-point frame is centred in 300 points, so it spans x 90 to 210; the rows from 35 to
    // 65 bracket the single line at the middle of the canvas. Each step of 0.5 is one pixel.
    bool inkOutside = false, inkInside = false;
    for (double x = 0; x < 300; x += 0.5) {
        for (double y = 35; y < 65; y += 0.5) {
            const bool ink = shown.inked(x, y);
            (x < 90 || x > 210 ? inkOutside : inkInside) |= ink;
        }
    }
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside);
}

TEST(DeclarativePictureTest, ARunsBackgroundColourLiesBehindItsTextOnly) {
    ui::testing::ApplicationScope scope;
    const ui::Color yellow = ui::Color::rgb255(255, 240, 63);
    struct Case {
        const char* name;
        ui::Color background;
        bool shown;
    };
    // The second colour has yellow channels but an alpha of 0, so it tells a background that is
    // left out from one drawn without regard to alpha.
    const Case cases[] = {{"an opaque background fills the run's box", yellow, true},
                          {"a clear background draws nothing", ui::Color(1, 1, 0, 0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::AttributedString text("(415) 555-0");
        // Only this one character has a background. It is the twelfth of fourteen, so with the
        // text centred in 200 points it lies right of x 100, clear of the left half searched last.
        text.append(ui::AttributedString("1", {.foreground = {}, .font = {}, .background = c.background}));
        text.append(ui::AttributedString("99"));
        const auto shown = picture(d::text(text).font(ui::Font::system(20)), {200, 60});
        ASSERT_TRUE(shown.valid());
        const ui::Color opaque(c.background.red(), c.background.green(), c.background.blue());
        EXPECT_EQ(shown.contains({{0, 0}, {200, 60}}, opaque), c.shown);
        // Only the run's box: the start of the text stays unhighlighted.
        EXPECT_FALSE(shown.contains({{0, 0}, {100, 60}}, opaque));
    }
}

TEST(DeclarativePictureTest, ALoadingImageShowsASpinnerOnlyWhenItAsksForOne) {
    ui::testing::ApplicationScope scope;
    for (const bool spinner : {true, false}) {
        SCOPED_TRACE(spinner ? "with a spinner" : "without");
        const auto shown =
            picture(d::remoteImage("https://127.0.0.1/icon.png", {}, spinner).frame({.width = 40, .height = 40}),
                    {100, 100});
        ASSERT_TRUE(shown.valid());
        // The rectangle is an origin and a size: a 40-point frame centred in 100 points covers 30
        // to 70.
        EXPECT_EQ(shown.inkedWithin({{30, 30}, {40, 40}}), spinner);
    }
}

// Fills a bitmap with one premultiplied pixel value. For an opaque colour such as 0xFFFF0000 that
// is the plain ARGB value; a translucent one must come with its channels already multiplied by
// alpha.
ui::Image solidImage(int width, int height, uint32_t argb) {
    auto bitmap = std::make_shared<ui::Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->premultipliedARGB.assign(size_t(width * height), argb);
    return ui::Image::bitmap(bitmap);
}

TEST(DeclarativePictureTest, ImagesFitOrFillTheirFrameAndMissingOnesDrawAPlaceholder) {
    ui::testing::ApplicationScope scope;
    const ui::Image wide = solidImage(20, 10, 0xFFFF0000);
    // The square frame spans 20 to 80. Fitted, the 20 x 10 image becomes 60 x 30 and covers y 35
    // to 65, so y 22 and 78 show the background. Filled, it becomes 120 x 60, and the clip cuts it
    // back to the frame, which leaves x 10 white. Not resizable, it covers x 40 to 60 and y 45 to
    // 55, so (50, 40) and (35, 50) are background. The template case expects green from a red
    // bitmap, whose own colour must not show.
    const LayoutCase cases[] = {
        {"aspect fit leaves bars above and below",
         [&] { return d::image(wide).resizable().aspectRatio({}, d::ContentMode::fit).frame({.width = 60, .height = 60}).background(kBlue); },
         {{50, 50, kRed}, {50, 22, kBlue}, {50, 78, kBlue}, {21, 50, kRed}}},
        {"aspect fill covers the frame once clipped",
         [&] { return d::image(wide).resizable().aspectRatio({}, d::ContentMode::fill).frame({.width = 60, .height = 60}).clipShape(d::rectangle()).background(kBlue); },
         {{50, 22, kRed}, {50, 78, kRed}, {10, 50, kWhite}}},
        {"an image that is not resizable keeps its size",
         [&] { return d::image(wide).frame({.width = 60, .height = 60}).background(kBlue); },
         {{50, 50, kRed}, {50, 40, kBlue}, {35, 50, kBlue}}},
        {"a symbol is its icon font glyph in the foreground colour",
         [] { return d::image(ui::Image::system("plus")).font(ui::Font::system(40)).foregroundColor(kRed); },
         {{50, 50, kRed}, {36, 36, kWhite}, {64, 64, kWhite}}},
        {"a filled-circle symbol is its glyph cut out of a disc",
         [] { return d::image(ui::Image::system("link.circle.fill")).font(ui::Font::system(40)).foregroundColor(kBlue); },
         {{50, 34, kBlue}, {50, 66, kBlue}, {33, 33, kWhite}}},
        {"an image made a template is drawn in the foreground colour",
         [&] { return d::image(wide).renderingMode(ui::RenderingMode::alwaysTemplate).foregroundColor(kGreen); },
         {{50, 50, kGreen}, {50, 40, kWhite}}},
        {"a symbol without a picture draws the placeholder in its place",
         [] { return d::image(ui::Image::system("star")).font(ui::Font::system(40)); },
         {{40, 50, ui::Color::rgb255(229, 229, 234)}, {10, 10, kWhite}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = picture(c.tree(), {100, 100});
        ASSERT_TRUE(shown.valid());
        for (const auto& sample : c.samples) {
            EXPECT_TRUE(near(shown.at(sample.x, sample.y), sample.color)) << "at " << sample.x << "," << sample.y;
        }
    }
}

TEST(DeclarativePictureTest, AMissingPictureIsLoggedOnceWhateverHowOftenItIsDrawn) {
    ui::testing::ApplicationScope scope;
    // The name has to be this test's own: if an earlier drawing had already logged it, nothing
    // would be printed here.
    const auto tree = [] {
        return d::vstack({}, d::image(ui::Image::system("render.test.missing")),
                         d::image(ui::Image::system("render.test.missing")));
    };
    ::testing::internal::CaptureStderr();
    picture(tree(), {100, 100});
    picture(tree(), {100, 100});
    const std::string logged = ::testing::internal::GetCapturedStderr();
    const std::string line = "render: no picture for the symbol \"render.test.missing\", drew a placeholder\n";
    // Compares the whole of stderr, so a second line for this name, or any other output, fails the
    // test.
    EXPECT_EQ(logged, line);
}

TEST(DeclarativePictureTest, ASheetAndAnAlertDrawOverTheirPresenter) {
    ui::testing::ApplicationScope scope;
    const auto presenter = [] { return d::rectangle().fill(kRed); };
    auto withSheet = presenter().sheet(d::Binding<bool>::constant(true), {}, [] {
        return d::rectangle().fill(kGreen).presentationDetents({d::Detent::medium()});
    });
    const auto sheet = picture(std::move(withSheet), {100, 200});
    // Red under black of 20 percent: 1 x (1 - 0.2) = 0.8.
    const ui::Color dimmedRed(0.8, 0, 0);
    // The canvas is 200 high and the medium sheet takes about its lower half, so y 50 and y 150
    // fall well to either side of its top edge.
    EXPECT_TRUE(near(sheet.at(50, 50), dimmedRed)) << "the presenter shows dimmed above the sheet";
    EXPECT_TRUE(near(sheet.at(50, 150), kGreen)) << "the sheet's content in its lower half";

    auto withAlert = presenter().alert("Delete?", d::Binding<bool>::constant(true),
                                       [] { return std::vector<d::Element>{d::button("OK", [] {})}; });
    const auto alert = picture(std::move(withAlert), {300, 300});
    EXPECT_TRUE(near(alert.at(5, 5), dimmedRed));
    EXPECT_TRUE(near(alert.at(150, 150 - 2), ui::Color::rgb255(242, 242, 242), 0.05)) << "the alert's box in the middle";
}

// The number of pixels with ink in the picture.
int inkedPixels(const testing::Picture& shown) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) count += shown.inked(x / 2.0, y / 2.0) ? 1 : 0;
    }
    return count;
}

TEST(DeclarativePictureTest, ANamedFontDrawsWithItsFamilysGlyphs) {
    ui::testing::ApplicationScope scope;
    const auto line = [](ui::Font font) { return d::text("Hamburgefonstiv").font(font); };
    const int standard = inkedPixels(picture(line(ui::Font::system(30)), {300, 60}));
    // The file has to be registered before the family is looked up by name; the lookup returns an
    // optional, checked before it is dereferenced.
    ASSERT_TRUE(ui::FontRegistry::registerFile(std::string(PROJECT_FREEFONT_DIR) + "/FreeMono.otf"));
    const auto mono = ui::Font::named("FreeMono", 30);
    ASSERT_TRUE(mono.has_value());
    const int monospaced = inkedPixels(picture(line(*mono), {300, 60}));
    EXPECT_GT(standard, 0);
    EXPECT_GT(monospaced, 0);
    // Both pictures show the same text at the same size, so a difference of over a tenth in inked
    // pixels points to other glyphs: with 5,000 standard pixels, more than 500.
    EXPECT_GT(std::abs(standard - monospaced), standard / 10) << "the family's own outlines, not the standard face";
}

TEST(DeclarativePictureTest, TheSameTreeGivesTheSameBytes) {
    ui::testing::ApplicationScope scope;
    const auto tree = [] {
        return d::vstack({.spacing = 4.0}, d::text("Good morning").font(ui::Font::system(24, ui::FontWeight::bold)),
                         d::roundedRectangle(8).fill(kBlue).frame({.width = 80, .height = 30}).shadow(ui::Color::black(), 4, 0, 2),
                         d::text("Summary").foregroundColor(kRed));
    };
    d::Host first(tree()), second(tree());
    // renderPNG draws a host's latest tree, so each host renders once first.
    first.render();
    second.render();
    const auto a = renderPNG(first, {200, 200}), b = renderPNG(first, {200, 200}), c = renderPNG(second, {200, 200});
    ASSERT_TRUE(a.isSuccess());
    EXPECT_EQ(a.value(), b.value());
    EXPECT_EQ(a.value(), c.value());
    // A PNG file starts with the byte 0x89, so the letters are at offset 1.
    EXPECT_EQ(a.value().substr(1, 3), "PNG");
}

TEST(DeclarativePictureTest, ACanvasWithoutPixelsOrTooLargeIsAClearError) {
    ui::testing::ApplicationScope scope;
    d::Host host(d::rectangle());
    host.render();
    struct Case {
        ui::Size size;
        double scale;
        const char* message;
    };
    // Each case meets a different check: a width of 0 gives no pixels, a scale of 0 is refused
    // before the size is looked at, 2049 x 2 = 4098 exceeds the limit in width and 5000 x 1 in
    // height.
    const Case cases[] = {
        {{0, 100}, 2, "no pixels"},
        {{100, 100}, 0, "scale"},
        {{2049, 10}, 2, "4096"},
        {{10, 5000}, 1, "4096"},
    };
    for (const auto& c : cases) {
        RenderOptions options;
        options.scale = c.scale;
        const auto png = renderPNG(host, c.size, options);
        ASSERT_TRUE(png.isFailure());
        EXPECT_NE(png.error()->description().find(c.message), std::string::npos) << png.error()->description();
    }
    // 2048 points at the default scale of 2 are 4096, which passes because the limit refuses only
    // larger sides.
    EXPECT_TRUE(renderPNG(host, {2048, 10}).isSuccess()) << "exactly 4096 pixels wide";
}

}  // namespace
}  // namespace platform::render
