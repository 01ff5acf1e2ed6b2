/*
 * Checks the small parts that the host's screens share: the colour made from a hex number, the
 * JSON dictionary made from an encodable value, and the two reusable views. The first two are
 * plain function calls. The views are wrapped in a Host that must be rendered before a Driver can
 * look for texts and tap them. Styles are checked partly through the driver and partly by
 * searching the textual dump of the host, which is also streamed into those expectations so that a
 * failure shows the whole tree.
 */
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Ravensel/Extensions/Palette.h"
#include "Tarvelle/Sources/Extensions/AsDictionary.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Extensions/VSDKEncodingError.h"
#include "Tarvelle/Sources/Views/ErrorView.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

#include <gtest/gtest.h>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::JSON;

// Each channel is one byte over 255: 0x0176D3 gives 0x01 = 1, 0x76 = 118 and 0xD3 = 211. Opacity
// comes from the second argument alone, so the extra 0xFF byte in the second case neither shifts
// the channels nor overrides the 0.5.
TEST(ColorHexNumberTest, SplitsTheLowTwentyFourBitsIntoSRGBChannels) {
    EXPECT_EQ(colorFromHex(0x0176D3, 1), ui::Color(1 / 255.0, 118 / 255.0, 211 / 255.0, 1));
    EXPECT_EQ(colorFromHex(0xFF0176D3, 0.5), ui::Color(1 / 255.0, 118 / 255.0, 211 / 255.0, 0.5));
    EXPECT_EQ(colorFromHex(0xDDDBDA, 1), ravensel::ColorPalette::gray5());
}

struct Entry {
    std::string name;
    bool layoutable = false;
    std::optional<std::string> label;
};

// Must stay in the namespace of Entry, where argument-dependent lookup finds it during the
// conversion to JSON. The label is written only when it has a value; writing null would leave the
// key in the object.
void to_json(JSON& json, const Entry& entry) {
    json = JSON{{"name", entry.name}, {"layoutable", entry.layoutable}};
    if (entry.label) json["label"] = *entry.label;
}

TEST(AsDictionaryTest, AnObjectComesBackWithAbsentOptionalsLeftOut) {
    EXPECT_EQ(asDictionary(Entry{"Account", true, "Accounts"}),
              (JSON{{"name", "Account"}, {"layoutable", true}, {"label", "Accounts"}}));
    const auto withoutLabel = asDictionary(Entry{"Case", false, std::nullopt});
    // contains() is also true for a key that holds null, so this tells a left-out label from a
    // null one.
    EXPECT_FALSE(withoutLabel.contains("label"));
    EXPECT_EQ(withoutLabel["layoutable"], false);
}

// A value is accepted only if it encodes to a JSON object; a string, an array and a number do not.
// Text that is not JSON at all fails earlier, in the parser, and its parse_error reaches the
// caller unconverted.
TEST(AsDictionaryTest, BareValuesAndListsAreRefusedWithTheEncodingError) {
    EXPECT_THROW(asDictionary(std::string("text")), VSDKEncodingError);
    EXPECT_THROW(asDictionary(std::vector<int>{1, 2}), VSDKEncodingError);
    EXPECT_THROW(asDictionary(42), VSDKEncodingError);
    EXPECT_THROW(dictionaryFromEncoded("{not json"), JSON::parse_error);
    EXPECT_EQ(VSDKEncodingError().description(), "The operation could not be completed.");
}

class SharedViewsTest : public ::testing::Test {
protected:
    ui::testing::ApplicationScope scope;
};

TEST_F(SharedViewsTest, AStyledButtonWithDefaultsIsOutlinedAndRunsOnEveryTap) {
    int taps = 0;
    // The action captures the counter by reference, so the counter is declared before the host and
    // outlives it.
    d::Host host(d::component<StyledButton>("start-network-monitoring", [&] { ++taps; }));
    d::Driver driver(host, scope.clock());
    host.render();
    const auto label = driver.findText("start-network-monitoring");
    driver.tap(label);
    driver.tap(label);
    EXPECT_EQ(taps, 2);
    const auto style = driver.style(label);
    EXPECT_EQ(style.foreground, StyledButtonStyle::defaultStrokeColor());
    const auto dump = d::dump(host);
    EXPECT_NE(dump.find("#DDDBDA"), std::string::npos) << dump;
    // With no style given, the dump must show the gray5 colour (#DDDBDA), 1.5 and the paddings v10
    // and h34. The h value is the leadingTrailingPadding: the next test sets it to 8 and finds
    // pad(h8).
    EXPECT_NE(dump.find("1.5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("pad(v10)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("pad(h34)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("pad(l5)"), std::string::npos) << dump;
}

TEST_F(SharedViewsTest, AStyledButtonTakesItsColoursAndPadding) {
    d::Host host(d::component<StyledButton>("clear-network-monitoring", nullptr,
                                            StyledButton::Style{.backgroundColor = colorFromHex(0x0176D3, 1),
                                                                .strokeColor = ui::Color::white(),
                                                                .borderColor = colorFromHex(0x0176D3, 1),
                                                                .leadingTrailingPadding = 8}));
    d::Driver driver(host, scope.clock());
    host.render();
    const auto label = driver.findText("clear-network-monitoring");
    EXPECT_EQ(driver.style(label).foreground, ui::Color::white());
    driver.tap(label);  // no action: nothing happens
    const auto dump = d::dump(host);
    EXPECT_NE(dump.find("pad(h8)"), std::string::npos) << dump;
    // The default gray must be gone entirely, which shows that the given borderColor replaces it
    // and is not drawn in addition to it.
    EXPECT_EQ(dump.find("#DDDBDA"), std::string::npos) << dump;
}

TEST_F(SharedViewsTest, AnErrorViewShowsItsTextsAndARetryButtonOnlyWithAnAction) {
    d::Host plain(d::component<ErrorView>("empty-title", "empty-message", std::nullopt, nullptr));
    d::Driver plainDriver(plain, scope.clock());
    plain.render();
    EXPECT_EQ(plainDriver.text(plainDriver.root()), "empty-title empty-message");
    // Searching by component type proves that no button was built, where a text search would miss
    // one with an empty label.
    EXPECT_TRUE(plainDriver.findComponents<StyledButton>().empty());

    int retries = 0;
    d::Host withRetry(d::component<ErrorView>("error-title", "error-message", "no-such-asset", [&] { ++retries; }));
    d::Driver driver(withRetry, scope.clock());
    withRetry.render();
    // The root's text joins the texts with single spaces in display order, so the button's label
    // comes last and the asset name adds nothing.
    EXPECT_EQ(driver.text(driver.root()), "error-title error-message retry-label");
    driver.tap(driver.findText("retry-label"));
    EXPECT_EQ(retries, 1);
}

}  // namespace
}  // namespace tarvelle
