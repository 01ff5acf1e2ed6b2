/*
 * Checks the placeholder skeletons that stand in for records: the bars of one row, the stub
 * records, the fade-in of a list placeholder and the pulse of a landing page. Row skeletons are
 * read as plain element trees, whereas the list and the landing page are rendered, since their
 * opacity and pulse depend on being on screen. The pulse value lives in a shared StencilUtilities
 * instance that outlasts a test, so the fixture resets it during teardown.
 */
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/Tests/RenderFixture.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Ravensel/Utilities/StencilUtilities.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using Size = StencilUtilities::StencilSize;

class StencilTest : public testing::RenderFixture {
protected:
    // The shared value is reset last, so the next test starts from BEGIN_ANIMATION_VALUE whatever
    // the base teardown did to it.
    void TearDown() override {
        RenderFixture::TearDown();
        StencilUtilities::shared()->opaqueValue = StencilUtilities::BEGIN_ANIMATION_VALUE;
    }

    // The widths of the bars of a row skeleton, top to bottom, with the top padding above each.
    struct Bar {
        double width;
        double topPadding;
        bool operator==(const Bar&) const = default;
    };
    static std::vector<Bar> bars(const dcl::Element& lines) {
        std::vector<Bar> found;
        for (const auto& line : lines.children()) {
            // Just the padding may be absent, and then counts as 0. The first child of a line must
            // carry a Frame with a width, because both are dereferenced.
            const auto* padding = line.modifier<dcl::Padding>();
            found.push_back({*line.children().front().modifier<dcl::Frame>()->spec.width,
                             padding ? *padding->length : 0});
        }
        return found;
    }
};

TEST_F(StencilTest, ARowSkeletonHasOneBarPerSizeAndNothingWhenTheSpacingsDoNotFit) {
    struct Case {
        std::vector<Size> sizes;
        std::vector<int> spacing;
        bool showIcon;
        // The expected icon, as opposed to the requested one: the cases without bars ask for an
        // icon and get none.
        bool icon;
        std::vector<Bar> bars;
    };
    // Spacings go between bars, so n sizes need n - 1 of them: small and large with {6} give 80 at
    // 0 and 244 at 6. Two sizes with no spacing, or one size with {4}, give an empty stack.
    const Case cases[] = {
        {{Size::medium}, {}, false, false, {{122, 0}}},
        {{Size::medium}, {}, true, true, {{122, 0}}},
        {{Size::small, Size::large}, {6}, false, false, {{80, 0}, {244, 6}}},
        {{Size::large, Size::medium, Size::medium}, {10, 10}, true, true, {{244, 0}, {122, 10}, {122, 10}}},
        {{Size::small, Size::large}, {}, true, false, {}},  // not even the icon
        {{Size::small}, {4}, true, false, {}},
        {{}, {}, true, false, {}},
    };
    StencilUtilities utils;
    for (const Case& c : cases) {
        const auto skeleton = utils.makeStencil(c.sizes, c.spacing, c.showIcon);
        EXPECT_EQ(skeleton.kind(), dcl::ElementKind::hstack);
        EXPECT_EQ(skeleton.spec<dcl::StackSpec>().spacing, 16);
        const auto& children = skeleton.children();
        if (c.bars.empty()) {
            EXPECT_TRUE(children.empty()) << c.sizes.size() << " sizes, " << c.spacing.size() << " spacings";
            continue;
        }
        // The icon precedes the column of bars, so the bars are the last child with or without it.
        ASSERT_EQ(children.size(), c.icon ? 2u : 1u);
        if (c.icon) {
            EXPECT_EQ(children.front().modifier<dcl::Frame>()->spec.width, 32);
        }
        EXPECT_EQ(bars(children.back()), c.bars);
    }
}

TEST_F(StencilTest, StubRecordsAndSizes) {
    const auto stub = StencilUtilities::createStubRecord();
    EXPECT_EQ(stub.recordId(), "");
    EXPECT_EQ(stub.objectType(), "");
    const std::map<std::string, std::string> dummy{
        {"mainField", "Dummy"}, {"subField1", "Dummy"}, {"subField2", "Dummy"}};
    EXPECT_EQ(stub.fieldmap(), dummy);
    // An explicitly empty map differs from no argument, which fills in the three dummy fields.
    const auto empty = StencilUtilities::createStubRecord(std::map<std::string, std::string>{});
    EXPECT_EQ(empty.recordId(), "");
    ASSERT_TRUE(empty.fieldmap());
    EXPECT_TRUE(empty.fieldmap()->empty()) << "an empty map stays empty";

    EXPECT_EQ(StencilUtilities::stencilSize(144), Size::mediumLarge);
    // The width must match exactly: 143.9 is not rounded to the size at 144.
    EXPECT_EQ(StencilUtilities::stencilSize(143.9), std::nullopt);
    EXPECT_EQ(StencilUtilities::stencilSize(80), Size::small);
    EXPECT_DOUBLE_EQ(StencilUtilities().opaqueValue.get(), 1.0);
}

TEST_F(StencilTest, AListPlaceholderFadesInAgainAndAgainFromTransparent) {
    struct Case {
        int size;
        std::size_t children;
    };
    // The count is 1 + 2 * size, so 3 rows give 7 children, and -2 is treated like 0.
    for (const Case c : {Case{0, 1}, Case{3, 7}, Case{-2, 1}}) {
        dcl::Host hidden(dcl::component<QuorvaneListStencil>(c.size));
        // Must precede render(), so that the tree is seen before the appearance starts the fade.
        hidden.setVisible(false);
        hidden.render();
        const auto& before = hidden.tree().children().front();
        EXPECT_EQ(before.children().size(), c.children) << "title bar, then a row and a space per row";
        EXPECT_EQ(before.modifier<dcl::Opacity>()->value, 0) << "transparent until it comes on screen";

        show(dcl::component<QuorvaneListStencil>(c.size));
        const auto& shown = driver->root().element().children().front();
        EXPECT_EQ(shown.modifier<dcl::Opacity>()->value, 1.0);
        const auto animation = shown.modifier<dcl::Animation>()->spec;
        EXPECT_EQ(animation, dcl::AnimationSpec::easeInOut(1.25).repeatingForever(false))
            << "a repeated fade-in, never fading back out";
    }
}

TEST_F(StencilTest, TheLandingPageShowsATitleCardAndTwoCardsOfFivePulsingPlaceholderRows) {
    auto utils = std::make_shared<StencilUtilities>();
    show(utils->makeLandingPageStencil());
    driver->find("CardStencil");
    driver->findText("My Offline Records");
    EXPECT_EQ(driver->findComponents<QuorvaneRecordRow>().size(), 10u);
    EXPECT_TRUE(driver->findAll("row").empty()) << "placeholder rows take no taps";
    EXPECT_DOUBLE_EQ(StencilUtilities::shared()->opaqueValue.get(), StencilUtilities::END_ANIMATION_VALUE)
        << "the rows pulse with the shared instance";
    EXPECT_DOUBLE_EQ(utils->opaqueValue.get(), 1.0) << "the page's own instance is its owner's to pulse";

    // Taking the rows off screen ends the pulse, and the render makes the removal take effect. The
    // value is checked here, before TearDown would reset it anyway.
    host->setRoot(dcl::empty());
    host->render();
    EXPECT_DOUBLE_EQ(StencilUtilities::shared()->opaqueValue.get(), StencilUtilities::BEGIN_ANIMATION_VALUE);
}

}  // namespace
}  // namespace ravensel
