/*
 * Tests the drawing of the card, layout, text, spacing and divider components, and the lookups
 * that turn names and numbers into their enum values. The drawing tests show a component through
 * the render fixture and then compare either the complete dump or single modifiers of the elements
 * found. The lookup tests need no rendering; they check that near misses give no value instead of
 * the closest match. Small helpers build cards and lists of texts.
 */
#include "Ravensel/BaseComponents/QVSpacing.h"
#include "Ravensel/BaseComponents/QuorvaneCard.h"
#include "Ravensel/BaseComponents/QuorvaneDivider.h"
#include "Ravensel/BaseComponents/QuorvaneLayout.h"
#include "Ravensel/BaseComponents/QuorvaneSpacing.h"
#include "Ravensel/BaseComponents/QuorvaneText.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using testing::RenderFixture;

using QuorvaneComponentTest = RenderFixture;

dcl::Element card(std::optional<std::string> label, std::optional<std::string> id, dcl::Element content) {
    // The closure refers to this function's parameter and moves it out, so it has to run before
    // card() returns, and a second run would find the content already moved from.
    return dcl::component<QuorvaneCard>(std::move(label), std::move(id), std::nullopt,
                                        [&content] { return std::move(content); });
}

std::vector<dcl::Element> texts(std::initializer_list<const char*> words) {
    std::vector<dcl::Element> elements;
    for (const char* word : words) elements.push_back(dcl::text(word));
    return elements;
}

TEST_F(QuorvaneComponentTest, ATitledCardStacksItsContentDirectlyBelowTheTitle) {
    // The group leaves no level of its own in the dump: both texts appear as direct children of
    // the card, next to the title.
    show(card("Summary", "summary", dcl::group(dcl::text("one"), dcl::text("two"))));

    EXPECT_EQ(
        driver->dump(),
        R"(QuorvaneCard > VStack(center, 0) [card_summary] frame(maxW inf, topLeading) pad(t16) bg #FFFFFF clip(rr8c) a11y(contain)
  Text "Summary" 18 semibold #706E6B frame(maxW inf, leading) pad(b10.25) pad(h16)
  Text "one"
  Text "two"
)");
}

TEST_F(QuorvaneComponentTest, ACardShowsATitleAndTopPaddingOnlyForALabelThatIsNotEmpty) {
    struct Case {
        std::optional<std::string> label;
        std::optional<std::string> id;
        const char* identifier;
        bool titled;
    };
    // An empty label is treated like a missing one: no title and no top padding. The identifier is
    // "card_" followed by the id, so a card without an id is found as plain "card_".
    const Case cases[] = {
        {"Summary", "s", "card_s", true},
        {"", "s", "card_s", false},
        {std::nullopt, "s", "card_s", false},
        {std::nullopt, std::nullopt, "card_", false},  // the drafts screen's card
    };
    for (const Case& c : cases) {
        show(card(c.label, c.id, dcl::text("content")));
        auto cardElement = driver->find(c.identifier);
        const auto& children = cardElement.element().children();
        EXPECT_EQ(children.size(), c.titled ? 2u : 1u) << c.identifier;
        // The title, if there is one, comes first, so the content is the last child in both cases.
        EXPECT_EQ(children.back().spec<dcl::TextSpec>().text, "content");
        const auto* top = cardElement.element().modifier<dcl::Padding>();
        // The padding exists even without a title and then has length 0, so a missing modifier is
        // an error in every case.
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->edges, ui::Edges::top);
        EXPECT_EQ(top->length, c.titled ? 16 : 0) << c.identifier;
    }
}

TEST_F(QuorvaneComponentTest, ACardWithoutTitleColourDrawsItsTitleInGray9) {
    const QuorvaneCard drafts(std::nullopt, std::nullopt, std::nullopt, [] { return dcl::empty(); });
    // An absent id is read back as an empty text.
    EXPECT_EQ(drafts.id(), "");
    EXPECT_EQ(drafts.titleColor(), ColorPalette::gray9());

    // Both cards are on show together, so a title colour leaking from one to the other would be
    // noticed.
    show(dcl::vstack(
        {}, card("Plain", "a", dcl::empty()),
        dcl::component<QuorvaneCard>("Red", "b", ui::Color::rgb255(255, 0, 0), [] { return dcl::empty(); })));
    EXPECT_EQ(driver->style(driver->findText("Plain")).foreground, ColorPalette::gray9());
    EXPECT_EQ(driver->style(driver->findText("Red")).foreground, ui::Color::rgb255(255, 0, 0));
}

TEST_F(QuorvaneComponentTest, ALayoutPutsAFlexibleSpacerBeforeEachChildAndNoneAfterTheLast) {
    struct Case {
        QVLayout direction;
        std::vector<dcl::Element> children;
        const char* expected;
    };
    // A spacer is grouped with the child it precedes, so two children give two groups, and without
    // children the bare stack is left with no spacer in it.
    const Case cases[] = {
        {QVLayout::row, texts({"a", "b"}), R"(QuorvaneLayout > HStack
  Group
    Spacer
    Text "a"
  Group
    Spacer
    Text "b"
)"},
        {QVLayout::column, texts({"a"}), R"(QuorvaneLayout > VStack(center, 0)
  Group
    Spacer
    Text "a"
)"},
        {QVLayout::column, {}, "QuorvaneLayout > VStack(center, 0)\n"},
    };
    for (const Case& c : cases) {
        show(dcl::component<QuorvaneLayout>(c.direction, c.children));
        EXPECT_EQ(driver->dump(), c.expected);
    }
}

TEST_F(QuorvaneComponentTest, ATextIsDrawnInItsSizeWeightAndColourAcrossTheFullWidthWithoutLineLimit) {
    struct Case {
        std::int64_t size;
        QVFontWeight weight;
        const char* color;
        ui::Font font;
        ui::Color foreground;
    };
    // The colour may be written with or without "#", and in the short form, where each digit is
    // doubled: "#F00" is 255, 0, 0. Regular weight gives the same font as naming no weight.
    const Case cases[] = {
        {24, QVFontWeight::bold, "#181818", ui::Font::system(24, ui::FontWeight::bold),
         ui::Color::rgb255(0x18, 0x18, 0x18)},
        {16, QVFontWeight::regular, "0176D3", ui::Font::system(16), ui::Color::rgb255(0x01, 0x76, 0xD3)},
        {12, QVFontWeight::semibold, "#F00", ui::Font::system(12, ui::FontWeight::semibold),
         ui::Color::rgb255(255, 0, 0)},
    };
    for (const Case& c : cases) {
        show(dcl::component<QuorvaneText>("A text long enough to wrap", c.size, c.weight, c.color));
        auto text = driver->findText("A text long enough to wrap");
        const auto style = driver->style(text);
        EXPECT_EQ(style.font, c.font) << c.color;
        EXPECT_EQ(style.foreground, c.foreground) << c.color;
        EXPECT_EQ(style.lineLimit, std::nullopt);
        const auto* frame = text.element().modifier<dcl::Frame>();
        // The width checks below follow this pointer, so the test stops if the text has no frame.
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->spec.maxWidth, dcl::FrameSpec::infinity);
        EXPECT_EQ(frame->spec.alignment, dcl::Alignment::leading);
    }
}

TEST_F(QuorvaneComponentTest, FontWeightsAreReadByTheirExactLowerCaseNames) {
    EXPECT_EQ(qvFontWeightFromRawValue("bold"), QVFontWeight::bold);
    EXPECT_EQ(qvFontWeightFromRawValue("semibold"), QVFontWeight::semibold);
    // Matching is case-sensitive, and an unknown weight gives no value instead of a default, so
    // the fallback is left to the caller.
    EXPECT_EQ(qvFontWeightFromRawValue("Bold"), std::nullopt);
    EXPECT_EQ(qvFontWeightFromRawValue("medium"), std::nullopt);
}

TEST_F(QuorvaneComponentTest, ASpacingIsAGapOfItsSizeAlongItsOrientationAndNothingAcross) {
    struct Case {
        QVSpacingOrientation orientation;
        QVSpacing size;
        double width, height;
    };
    // The points go to the axis of the orientation and the other axis gets 0: medium is 16 wide
    // when horizontal, large is 24 high when vertical.
    const Case cases[] = {
        {QVSpacingOrientation::vertical, QVSpacing::xxxsmall, 0, 2},
        {QVSpacingOrientation::horizontal, QVSpacing::medium, 16, 0},
        {QVSpacingOrientation::vertical, QVSpacing::large, 0, 24},
        {QVSpacingOrientation::horizontal, QVSpacing::xxlarge, 48, 0},
        {QVSpacingOrientation::vertical, QVSpacing::none, 0, 0},
    };
    for (const Case& c : cases) {
        show(dcl::component<QuorvaneSpacing>(c.orientation, c.size));
        // The gap is drawn as a shape with a fixed frame and a clear background, so it takes up
        // space without being visible.
        const auto& gap = driver->findAll(dcl::ElementKind::shape).at(0).element();
        const auto* frame = gap.modifier<dcl::Frame>();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->spec.width, c.width) << caseName(c.size);
        EXPECT_EQ(frame->spec.height, c.height) << caseName(c.size);
        EXPECT_EQ(gap.modifier<dcl::BackgroundColor>()->color, ui::Color::clear());
    }
}

TEST_F(QuorvaneComponentTest, TheSpacingScaleIsFoundByExactCaseNameOrByPoints) {
    std::vector<int> points;
    // Goes through the whole scale: every case must be found again by its own name, and the
    // collected points also fix the order and the number of the cases.
    for (auto spacing : allQVSpacingCases()) {
        points.push_back(rawValue(spacing));
        EXPECT_EQ(qvSpacingEnumFromString(caseName(spacing)), spacing);
    }
    EXPECT_EQ(points, (std::vector<int>{0, 2, 4, 8, 12, 16, 24, 32, 48}));

    // Other capitals, the points written as text, and a leading space are not corrected; they find
    // nothing.
    for (const char* other : {"XLarge", "xLarge", "32", "huge", "", " medium"}) {
        EXPECT_EQ(qvSpacingEnumFromString(other), std::nullopt) << other;
    }
    EXPECT_EQ(qvSpacingFromRawValue(16), QVSpacing::medium);
    EXPECT_EQ(qvSpacingFromRawValue(0), QVSpacing::none);
    // 256 + 16 is 272, which would become 16 and pass for medium if the value were cut down to
    // eight bits before the lookup. It has to be compared in full width.
    for (std::int64_t other : {10, -16, 1, 256 + 16}) {
        EXPECT_EQ(qvSpacingFromRawValue(other), std::nullopt) << other;
    }
    EXPECT_EQ(qvSpacingOrientationFromRawValue("vertical"), QVSpacingOrientation::vertical);
    EXPECT_EQ(qvSpacingOrientationFromRawValue("Vertical"), std::nullopt);
}

TEST_F(QuorvaneComponentTest, ADividerIsAHalfPointGreyLine) {
    show(dcl::component<QuorvaneDivider>());
    // Comparing the whole dump also shows that the divider has no padding or other modifier
    // besides its colour and its height of 0.5.
    EXPECT_EQ(driver->dump(), "QuorvaneDivider > Divider bg #DDDBDA frame(h0.5)\n");
}

}  // namespace
}  // namespace ravensel
