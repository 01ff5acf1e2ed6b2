/*
 * Checks the action model's equality and JSON form, the parsing of hex colours, and the defaults
 * of the configuration. Models are mostly built by the action() fixture, turned into JSON and read
 * back, while tables of literal input cover what decoding and parsing accept or refuse. The
 * configuration tests read the process-wide shared instance, and changes to it are made only
 * inside death-test statements, which run in a child process and so leave the other tests
 * untouched.
 */
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "TestSupport/TestImages.h"
#include "Yarrowel/Configuration/HexValue.h"
#include "Yarrowel/Configuration/YarrowelConfiguration.h"
#include "Yarrowel/FloatingButton/FloatingMoreActionButton.h"
#include "Yarrowel/Models/ActionModel.h"
#include "Yarrowel/Tests/ActionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace yarrowel {
namespace {

namespace ui = platform::ui;
using platform::foundation::JSON;

TEST(ActionModel, AbsentLabelIsStoredEmpty) {
    EXPECT_EQ(action("a", std::nullopt).label(), "");
    // An absent and an empty label can't be told apart afterwards, unlike absent and empty image
    // bytes, which stay different.
    EXPECT_EQ(action("a", std::nullopt), action("a", ""));
}

TEST(ActionModel, EncodingLeavesAbsentFieldsOut) {
    // The last argument overrides the fixture's default width of 16, which would otherwise appear
    // in the JSON.
    const JSON json = action("a", "b", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // The empty context is still written: only absent fields are left out, not empty ones.
    EXPECT_EQ(json, JSON::parse(R"({"apiName":"a","label":"b","actionListContext":"","devNameOrId":"a.dev"})"));
    // The length 3 is given explicitly, and the bytes are not valid UTF-8, so the image data must
    // travel as Base64 rather than as plain text.
    const ActionModel full(platform::foundation::URL::fromString("https://host/icon.png"), "api", "Call", "#0070D2",
                           std::string("\x01\x02\xff", 3), "ctx", "Account", "dev", "001", 3, 4);
    EXPECT_EQ(actionModelFromJSON(JSON(full)), full);
    // The bytes 01 02 FF are the bits 000000 010000 001011 111111, that is 0, 16, 11 and 63, which
    // Base64 writes as A, Q, L and /.
    EXPECT_EQ(JSON(full)["imageData"], "AQL/");
    // The text keeps the fields' order.
    EXPECT_EQ(platform::foundation::OrderedJSON(ActionsModel{{full}}).dump(),
              R"({"actions":[{"iconUrl":"https://host/icon.png","apiName":"api","label":"Call",)"
              R"("primaryColor":"#0070D2","imageData":"AQL/","actionListContext":"ctx","targetObject":"Account",)"
              R"("devNameOrId":"dev","targetId":"001","iconWidth":3,"iconHeight":4}]})");
}

TEST(ActionModel, DecodingTable) {
    // Holds the required members except the label, so that each row decides whether and how to add
    // it.
    const std::string base = R"("apiName": "a", "actionListContext": "", "devNameOrId": "d")";
    // The first row shows that a null optional member counts as absent and an unknown key is
    // ignored. For an integer, 3.0 is accepted because it has no fraction, while 3.5, the text "3"
    // and true are refused.
    const struct {
        std::string members;
        bool decodes;
    } cases[] = {
        {base + R"(, "label": "b", "targetId": null, "foo": 1)", true},
        {base, false},                                                          // no label
        {base + R"(, "label": "b", "iconWidth": "3")", false},                  // a string for an integer
        {base + R"(, "label": "b", "iconWidth": 3.0, "iconHeight": 4)", true},  // a whole number
        {base + R"(, "label": "b", "iconWidth": 3.5)", false},
        {base + R"(, "label": "b", "iconWidth": true)", false},
        {base + R"(, "label": "b", "imageData": "AQL")", false},  // unpadded Base64
        {base + R"(, "label": "b", "imageData": "AQL/")", true},
        {base + R"(, "label": 5)", false},
    };
    for (const auto& each : cases) {
        const JSON json = JSON::parse("{" + each.members + "}");
        if (each.decodes) {
            EXPECT_NO_THROW(actionModelFromJSON(json)) << each.members;
        } else {
            EXPECT_ANY_THROW(actionModelFromJSON(json)) << each.members;
        }
    }
    // Looks at the decoded values, which the table leaves out: 3.0 becomes the integer 3, and a
    // missing targetId becomes nullopt.
    const auto decoded = actionModelFromJSON(JSON::parse("{" + base + R"(, "label": "b", "iconWidth": 3.0})"));
    EXPECT_EQ(decoded.iconWidth(), 3);
    EXPECT_EQ(decoded.targetId(), std::nullopt);
}

TEST(ActionModel, EqualityComparesImageBytes) {
    // Two models from this helper differ in their image bytes alone, so each comparison below
    // depends on those.
    auto withBytes = [](std::optional<std::string> bytes) {
        return ActionModel(std::nullopt, "a", "b", std::nullopt, std::move(bytes), "", std::nullopt, "d", std::nullopt,
                           std::nullopt, std::nullopt);
    };
    EXPECT_NE(withBytes("abc"), withBytes("abd"));
    EXPECT_EQ(withBytes(std::nullopt), withBytes(std::nullopt));
    EXPECT_NE(withBytes(std::nullopt), withBytes(""));
}

TEST(ActionsModel, ListNeedsItsKeyAndEveryElement) {
    EXPECT_TRUE(actionsModelFromJSON(JSON::parse(R"({"actions": []})")).actions.empty());
    EXPECT_ANY_THROW(actionsModelFromJSON(JSON::parse("{}")));
    // One element that can't be decoded fails the whole list; it is not skipped.
    EXPECT_ANY_THROW(actionsModelFromJSON(JSON::parse(R"({"actions": [{"apiName": "a"}]})")));
    ActionsModel list{{action("a", "A"), action("b", "B")}};
    EXPECT_EQ(actionsModelFromJSON(JSON(list)).actions, list.actions);
}

TEST(HexValue, ParsesAsTheBarDoes) {
    // One leading "#" is dropped, then three characters are doubled and six kept; other lengths
    // give nothing, so "##0AF" fails with four left. The characters need not be hex digits, as
    // parsing stops at the first that isn't: "12zzzz" is 0x12 = 18, which lands in blue, and
    // "zzzzzz" is black. A "0x" prefix and leading spaces are skipped, so "0x1234" is 0x001234, or
    // (0, 18, 52).
    const struct {
        const char* text;
        std::optional<std::string> sixDigits;
        std::optional<ui::Color> color;
    } cases[] = {
        {"#0070D2", "0070D2", ui::Color::rgb255(0, 112, 210)},
        {"0070D2", "0070D2", ui::Color::rgb255(0, 112, 210)},
        {"#fff", "ffffff", ui::Color::white()},
        {"FFF", "FFFFFF", ui::Color::white()},
        {"", std::nullopt, std::nullopt},
        {"#", std::nullopt, std::nullopt},
        {"12345", std::nullopt, std::nullopt},
        {"1234", std::nullopt, std::nullopt},
        {"#1234567", std::nullopt, std::nullopt},
        {"##0AF", std::nullopt, std::nullopt},
        {"zzzzzz", "zzzzzz", ui::Color::rgb255(0, 0, 0)},
        {"12zzzz", "12zzzz", ui::Color::rgb255(0, 0, 18)},
        {"0x1234", "0x1234", ui::Color::rgb255(0, 18, 52)},
        {" 00001", " 00001", ui::Color::rgb255(0, 0, 1)},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", ui::Color::rgb255(0, 0, 0)},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", std::nullopt, std::nullopt},  // two emoji are four UTF-16 units
    };
    for (const auto& each : cases) {
        EXPECT_EQ(sixDigitFromString(each.text), each.sixDigits) << each.text;
        EXPECT_EQ(colorFromHexValue(each.text), each.color) << each.text;
    }
}

TEST(YarrowelConfiguration, StockValuesAndSharedDefaults) {
    // Compares addresses: the stock colour is one shared object, not a fresh copy for each call.
    // The two colours below are equal in value but separate objects.
    EXPECT_EQ(&YarrowelAppearance::Colors::blue(), &YarrowelAppearance::Colors::blue());
    EXPECT_EQ(YarrowelAppearance::Colors::moreActions(), YarrowelAppearance::Colors::actionTitle());
    EXPECT_NE(&YarrowelAppearance::Colors::moreActions(), &YarrowelAppearance::Colors::actionTitle());
    EXPECT_EQ(YarrowelAppearance::Colors::iconBackgroud(), ui::Color::rgb255(0x85, 0x95, 0xA6));
    auto shared = YarrowelConfiguration::shared();
    auto first = shared->appearance(), second = shared->appearance();
    // Each call makes a new appearance, so changing one doesn't alter what a later caller gets.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->showBottomBorder);
    EXPECT_EQ(first->defaultColor, ui::Color::rgb255(0, 0x70, 0xD2));
    EXPECT_EQ(first->actionTextFont.pointSize(), ui::Font::labelFontSize);
}

TEST(YarrowelConfigurationDeathTest, ABarOrButtonMadeFromTheUnconfiguredSharedConfigurationEndsTheProgram) {
    // In this style the child process runs the test binary afresh up to the death statement
    // instead of continuing from a fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto makeButton = [] {
        ui::make<FloatingMoreActionButton>(ui::Rect{{0, 0}, {116, 45}}, *YarrowelConfiguration::shared());
    };
    // The statement runs in the child, so the application scope is made there, and the expected
    // text is matched against what the child writes to its error output.
    EXPECT_DEATH(
        {
            ui::testing::ApplicationScope scope;
            makeBar(*YarrowelConfiguration::shared());
        },
        "The Yarrowel image provider has not been setup yet");
    EXPECT_DEATH(
        {
            ui::testing::ApplicationScope scope;
            makeButton();
        },
        "The Yarrowel image provider has not been setup yet");
    // With only the image provider set, the presenter provider's factory ends it.
    const auto images = std::make_shared<FakeImageProvider>();
    // The image provider is set inside the statement, hence only in the child: the parent's shared
    // configuration stays unconfigured.
    EXPECT_DEATH(
        {
            ui::testing::ApplicationScope scope;
            YarrowelConfiguration::shared()->imageProvider = [images] { return images; };
            makeBar(*YarrowelConfiguration::shared());
        },
        "The Yarrowel more actions presenter provider has not been setup yet");
    // The provider has to be set again, because the previous child's change ended with that
    // process.
    EXPECT_DEATH(
        {
            ui::testing::ApplicationScope scope;
            YarrowelConfiguration::shared()->imageProvider = [images] { return images; };
            makeButton();
        },
        "The Yarrowel more actions presenter provider has not been setup yet");
}

}  // namespace
}  // namespace yarrowel
