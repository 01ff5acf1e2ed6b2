/*
 * Checks colour parsing, palette constants, the millisecond clock, the hop to the main thread and
 * the font lookup, for the most part against tables of inputs and results. The colour tests
 * compare plain values, while the others lean on process-wide state: a clock that the test sets, a
 * main queue that it drains by hand, and the bundle registered under "Jorvale". The font fixture
 * swaps that bundle for a folder of its own and puts the real one back, so that later tests in the
 * same process find the shipped fonts.
 */
#include "Jorvale/Extensions/ColorHex.h"
#include "Jorvale/Extensions/CustomFont.h"
#include "Jorvale/Extensions/MainThread.h"
#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/Extensions/TimeStamp.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Date.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace jorvale {
namespace {

using platform::ui::Color;

// An empty `expected` means that the text must be rejected, which differs from any colour, black
// included.
struct HexCase {
    const char* text;
    std::optional<Color> expected;
};

// Dividing by 255.0 keeps the arithmetic in floating point; with an integer 255 each channel below
// 255 would drop to 0. So 128 gives about 0.502.
Color bytes(int red, int green, int blue, int alpha = 255) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

// Two separate rules decide a case: the text left after trimming and dropping "#" must have six or
// eight characters, and a scan must read at least one leading hexadecimal digit. The number read
// is then split by the character count, not by the digits read. "12345G" counts six but yields
// 0x12345, so the bytes are 01, 23, 45; "12 34 56" counts eight and yields 0x12, which lands in
// the alpha byte as 18.
TEST(ColorWithHexTest, FollowsTheScannerAndTheCharacterCount) {
    const HexCase cases[] = {
        {"#FF0000", bytes(255, 0, 0)},
        {" ff0000\n", bytes(255, 0, 0)},                // surrounding white space, lower case
        {"FF000080", bytes(255, 0, 0, 128)},            // alpha last
        {"#0070d2ff", bytes(0x00, 0x70, 0xD2, 255)},
        {"#F00", std::nullopt},                         // three digits
        {"#FF00000", std::nullopt},                     // seven characters
        {"#", std::nullopt},
        {"", std::nullopt},
        {"GG0000", std::nullopt},                       // no hexadecimal number
        {"12#34#56", bytes(0x12, 0x34, 0x56)},          // every "#" goes
        {"0x00FF", bytes(0, 0, 0xFF)},                  // "0x" counts toward the six characters
        {"12 34 56", bytes(0, 0, 0, 18)},               // eight characters, the scan stops at the blank
        {"12345G", bytes(0x01, 0x23, 0x45)},            // six characters, five digits read
        {"12345e\xCC\x81", bytes(0x12, 0x34, 0x5E)},    // e with a combining accent is one character
        {"\xC3\xA9" "23456", std::nullopt},             // a leading non-digit reads nothing
        {"0xFF00FF", bytes(0, 0xFF, 0, 0xFF)},          // eight characters: RRGGBBAA of 0x00FF00FF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colorWithHex(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Compares addresses, not values: both classes must return references to the same object, so a
// second copy with equal channels would fail.
TEST(PaletteTest, EachNameIsOneSharedConstantInBothForms) {
    EXPECT_EQ(&UIColorPalette::gray5(), &UIColorPalette::gray5());
    EXPECT_EQ(&ColorPalette::gray5(), &UIColorPalette::gray5());
    EXPECT_EQ(&ColorPalette::flushMahogany(), &UIColorPalette::flushMahogany());
    EXPECT_NE(&UIColorPalette::paletteCloudBlue50(), &UIColorPalette::brandAccessible());
}

TEST(PaletteTest, ValuesAreTheBytesOver255ExceptTheMahoganyRed) {
    // Pointers keep the table on the shared constants themselves. An alpha of 0.95 is applied
    // apart because it is no whole byte: 0.95 * 255 is 242.25.
    const std::pair<const Color*, Color> cases[] = {
        {&UIColorPalette::gray2(), bytes(0xFA, 0xFA, 0xF9)},
        {&UIColorPalette::gray3(), bytes(0xF3, 0xF2, 0xF2)},
        {&UIColorPalette::gray13(), bytes(0x08, 0x07, 0x07)},
        {&UIColorPalette::brandAccessible(), bytes(0x00, 0x70, 0xD2)},
        {&UIColorPalette::salemTransparent95(), bytes(0x04, 0x84, 0x4B).withAlpha(0.95)},
        {&UIColorPalette::kashmirBlueTransparent95(), bytes(0x5F, 0x71, 0x8F).withAlpha(0.95)},
        {&UIColorPalette::koromiko(), bytes(0xFF, 0xB7, 0x5D).withAlpha(0.95)},
        {&UIColorPalette::paletteTeal50(), bytes(0x1D, 0x81, 0x79)},
        {&UIColorPalette::paletteNeutral90(), bytes(0xE5, 0xE5, 0xE5)},
        {&UIColorPalette::flushMahogany(), Color(194.0 / 225.0, 0x39 / 255.0, 0x34 / 255.0)},
        {&UIColorPalette::flushMahoganyTransparent95(), Color(194.0 / 225.0, 0x39 / 255.0, 0x34 / 255.0, 0.95)},
    };
    for (const auto& [color, expected] : cases) EXPECT_EQ(*color, expected) << expected.hexString();
    EXPECT_EQ(UIColorPalette::flushMahogany().red(), 194.0 / 225.0);
}

// 1.9996 s is 1999.6 ms and must give 2000, where truncation would give 1999. The value 1.0625 has
// an exact binary form, so 1062.5 ms is a true tie, and its negative shows that ties move away
// from zero and not upwards.
TEST(TimeStampTest, RoundsTheClockToWholeMillisecondsHalvesAwayFromZero) {
    platform::ui::testing::ApplicationScope scope;
    const std::pair<double, int64_t> cases[] = {
        {1.9996, 2000}, {1.0004, 1000}, {1.0625, 1063}, {-1.0625, -1063}, {1'700'000'000.25, 1'700'000'000'250}};
    for (const auto& [seconds, milliseconds] : cases) {
        scope.clock().setNow(platform::foundation::Date::fromSecondsSince1970(seconds));
        EXPECT_EQ(unixTimeStampInMillisecondsAsInt(), milliseconds) << seconds;
        // The floating-point variant returns the same rounded count, without a fraction of a
        // millisecond.
        EXPECT_EQ(unixTimeStampInMilliseconds(), double(milliseconds)) << seconds;
    }
}

// The recorded order is the whole proof: work given on the main thread is done before the call
// returns, while work from another thread waits for a drain, even after that thread has ended.
TEST(RunOnMainThreadTest, RunsAtOnceOnTheMainThreadAndQueuesFromOthers) {
    std::vector<std::string> order;
    runOnMainThread([&] { order.push_back("on main"); });
    order.push_back("returned");

    std::thread other([&] { runOnMainThread([&] { order.push_back("from other"); }); });
    // Joining first means the vector is touched by one thread at a time; the worker only queues
    // the block that writes to it.
    other.join();
    order.push_back("joined");
    platform::dispatch::MainQueue::drain();
    // A block that stayed in the queue after running would add a second "from other" here.
    platform::dispatch::MainQueue::drain();

    EXPECT_THAT(order, ::testing::ElementsAre("on main", "returned", "joined", "from other"));
}

// Points the kit's bundle at a folder of the test's making and back again.
class CustomFontTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Without this, a later test in the same process would still look for fonts in the folder
        // deleted below. Removing a folder that was not created is no error, which the
        // unlistable-bundle test relies on.
        platform::foundation::Bundle::registerNamed(
            "Jorvale", platform::foundation::Bundle::main()->bundlePath() / "Jorvale.bundle");
        std::filesystem::remove_all(folder);
    }

    // The lookup reports failures on standard output, so the printed text is the return value and
    // the font comes back through `font`. Each capture must be closed before the next one starts.
    std::string lookUp(std::string_view name, std::optional<platform::ui::Font>& font) {
        ::testing::internal::CaptureStdout();
        font = customFont(name, 16);
        return ::testing::internal::GetCapturedStdout();
    }

    // One folder per test and process: ctest runs tests in parallel processes.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("JorvaleCustomFontTest-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(CustomFontTest, RegistersTheBundledFontsOnEveryMissAndReportsFilesThatFail) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(PROJECT_FREEFONT_DIR) / "FreeSerif.otf", folder / "FreeSerif.otf");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // lookup reads the folder.
    std::ofstream(folder / "Broken.otf") << "not a font";
    std::ofstream(folder / "Readme.txt") << "not listed";
    platform::foundation::Bundle::registerNamed("Jorvale", folder);
    // One line is expected although three files exist: FreeSerif.otf registers, and Readme.txt has
    // another extension.
    const std::string brokenLine = "failed to register custom font: file://" + (folder / "Broken.otf").string() + "\n";

    std::optional<platform::ui::Font> font;
    // The first call misses, registers the folder's fonts and still returns the font, so callers
    // need no second try.
    EXPECT_EQ(lookUp("FreeSerif", font), brokenLine);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->family(), "FreeSerif");
    EXPECT_EQ(font->pointSize(), 16);

    EXPECT_EQ(lookUp("FreeSerif", font), "");  // known now: nothing is registered again
    EXPECT_TRUE(font.has_value());

    EXPECT_EQ(lookUp("NoSuchFont", font), brokenLine);  // every miss tries again
    EXPECT_EQ(lookUp("NoSuchFont", font), brokenLine);
    EXPECT_FALSE(font.has_value());
}

TEST_F(CustomFontTest, ABundleThatCannotBeListedIsReported) {
    // This folder is not created, so the listing itself fails, which is reported differently from
    // a single font file that fails.
    platform::foundation::Bundle::registerNamed("Jorvale", folder / "missing");
    std::optional<platform::ui::Font> font;
    EXPECT_EQ(lookUp("NoSuchFont", font), "failed to get font resources\n");
    EXPECT_FALSE(font.has_value());
}

// Runs against the bundle as shipped, so adding or removing an .otf file there means changing the
// count here.
TEST(ShippedFontsTest, TheKitsBundleShipsItsFonts) {
    const auto files = platform::foundation::Bundle::named("Jorvale")->pathsForResources("otf");
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->size(), 2u);
    EXPECT_TRUE(customFont("FreeSansBold", 12).has_value());
}

}  // namespace
}  // namespace jorvale
