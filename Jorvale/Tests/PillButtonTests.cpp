/*
 * Pins the look and press behaviour of the pill button in its two forms, a declarative component
 * and a view-based button. The declarative form is rendered in a host and judged by its text dump,
 * which a driver's presses change; the view-based form is judged by its properties. Both must show
 * the same padding and corner radius, and both must be dark only while pressed, so a change of
 * style has to be made in both.
 */
#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/PillButton/PillButton.h"
#include "Jorvale/PillButton/PillUIButton.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace jorvale {
namespace {

namespace declarative = platform::declarative;

// The test framework builds the fixture anew for each test, so clock, window and touch state do
// not carry over.
class PillButtonTest : public ::testing::Test {
protected:
    platform::ui::testing::ApplicationScope scope;
};

TEST_F(PillButtonTest, PressingDarkensTheBackgroundUntilReleaseThenTheActionRuns) {
    int taps = 0;
    declarative::Host host(declarative::component<PillButton>("Follow", [&] { ++taps; }));
    declarative::Driver driver(host, scope.clock());
    host.render();
    const auto button = driver.findText("Follow");

    // The full dump fixes the order of the modifiers too: padding comes before the background, so
    // the colour also fills the padding, and the clip then rounds the result.
    EXPECT_EQ(declarative::dump(host),
              "PillButton > Button \"Follow\" style PillButtonStyle\n"
              "  Text \"Follow\" 14 semibold pad(v9) pad(h12) bg #ECEBEA #2B2826 clip(rr4)\n");
    driver.press(button);
    EXPECT_NE(declarative::dump(host).find("bg #C9C7C5"), std::string::npos);
    // The action belongs to the release; a press alone must leave the count at 0.
    EXPECT_EQ(taps, 0);
    driver.release(button);
    EXPECT_NE(declarative::dump(host).find("bg #ECEBEA"), std::string::npos);
    EXPECT_EQ(taps, 1);
}

// A null action is a valid argument. The tap must return normally and leave the button in the
// tree.
TEST_F(PillButtonTest, WithoutAnActionATapDoesNothing) {
    declarative::Host host(declarative::component<PillButton>("Later", nullptr));
    declarative::Driver driver(host, scope.clock());
    host.render();
    driver.tap(driver.findText("Later"));
    EXPECT_NE(declarative::dump(host).find("Text \"Later\""), std::string::npos);
}

TEST_F(PillButtonTest, UIButtonHasThePillLookAndKeepsItsTitleWidth) {
    auto button = platform::ui::make<PillUIButton>();
    EXPECT_EQ(button->frame(), platform::ui::Rect{});
    EXPECT_EQ(button->backgroundColor(), UIColorPalette::gray4());
    EXPECT_EQ(button->titleColor(platform::ui::ControlState::normal), UIColorPalette::gray12());
    EXPECT_EQ(button->titleLabel()->font(), platform::ui::Font::system(14, platform::ui::FontWeight::semibold));
    EXPECT_EQ(button->titleLabel()->textAlignment, platform::ui::TextAlignment::center);
    EXPECT_EQ(button->layer().cornerRadius(), 4);
    // The same 9 above and below and 12 at the sides as in the declarative dump.
    EXPECT_EQ(button->contentEdgeInsets, (platform::ui::EdgeInsets{9, 12, 9, 12}));
    // At 1000 the layout may not squeeze the button below its title's width, while the low hugging
    // priority of 250 lets it stretch.
    EXPECT_EQ(button->compressionResistancePriority(platform::ui::Axis::horizontal), 1000);
    EXPECT_EQ(button->contentHuggingPriority(platform::ui::Axis::horizontal), 250);
}

TEST_F(PillButtonTest, UIButtonDarkensOnlyWhileHighlighted) {
    auto button = platform::ui::make<PillUIButton>();
    // The steps run on one button, so state carries over. The repeated `true` shows that setting
    // the highlight twice does not darken the pill further, and one `false` is enough to undo it.
    const std::pair<bool, platform::ui::Color> steps[] = {
        {true, UIColorPalette::gray6()}, {true, UIColorPalette::gray6()}, {false, UIColorPalette::gray4()}};
    for (const auto& [highlighted, background] : steps) {
        button->setHighlighted(highlighted);
        EXPECT_EQ(button->isHighlighted(), highlighted);
        EXPECT_EQ(button->backgroundColor(), background) << highlighted;
    }

    // A tap highlights through touch-down and leaves the pill light again.
    int taps = 0;
    button->setTitle("Follow");
    // The check sits inside the handler because the dark state is gone once the tap is over; it
    // also requires the highlight to be set before touch-down actions run.
    button->addAction(platform::ui::ControlEvents::touchDown,
                      [&](auto& sender, auto) { EXPECT_EQ(sender.backgroundColor(), UIColorPalette::gray6()); });
    button->addAction(platform::ui::ControlEvents::touchUpInside, [&](auto&, auto) { ++taps; });
    scope.window()->addSubview(button);
    platform::ui::testing::Driver(scope).tap(*button);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button->backgroundColor(), UIColorPalette::gray4());
}

}  // namespace
}  // namespace jorvale
