/*
 * Exercises the Driver on mounted trees: presses and taps, pull to refresh, resolved styles,
 * searches and the identities behind handles. Each test builds a host, settles it before the first
 * query, then acts and checks. Tests that change state carry a StateRef out of the build function
 * through an optional; a write through it appears in the tree after another settle, whereas a
 * press or release is checked straight away.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/ButtonStyle.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

using DriverTest = DeclarativeTest;

// Has to differ from white, the style's other colour, or the checks could not tell a pressed
// button from a released one.
const ui::Color kPressed = ui::Color::rgb255(0xE5, 0xE5, 0xE5);

// Light grey behind the label while pressed, white otherwise.
class PressedGreyStyle final : public ButtonStyle {
public:
    // The background sits on the label itself, so the styled body is the button's first child,
    // which is where the tests read the colour. The configuration is const, hence the copy of the
    // label.
    Element makeBody(const ButtonStyleConfiguration& configuration) const override {
        return Element(configuration.label).background(configuration.isPressed ? kPressed : ui::Color::white());
    }
};

TEST_F(DriverTest, PressAndReleaseDrawTheStyleWithIsPressedAndTheActionRunsOnRelease) {
    int taps = 0;
    // Empty until the first build creates the state. Like taps, it is declared before the host,
    // which refers to both and is destroyed first.
    std::optional<StateRef<bool>> disabled;
    Host host(parent([&](BuildContext& ctx) {
        disabled = ctx.state<bool>("disabled", false);
        return vstack({}, button("Sync", [&taps] { ++taps; }).accessibilityIdentifier("sync").disabled(disabled->get()))
            .buttonStyle(std::make_shared<PressedGreyStyle>());
    }));
    Driver driver(host, clock);
    driver.settle();
    // Looks the button up on each call, because a press or release redraws its body.
    auto background = [&] { return driver.style(driver.find("sync").children().front()).background; };

    EXPECT_EQ(background(), ui::Color::white());
    driver.press(driver.find("sync"));
    EXPECT_EQ(background(), kPressed);
    EXPECT_EQ(taps, 0);
    driver.release(driver.find("sync"));
    EXPECT_EQ(background(), ui::Color::white());
    EXPECT_EQ(taps, 1);

    disabled->set(true);
    // The write only marks the owner dirty; the button becomes disabled in the tree with this
    // settle.
    driver.settle();
    EXPECT_FALSE(driver.isEnabled(driver.find("sync")));
    // From here on the button is disabled: a press must not draw the pressed colour.
    driver.press(driver.find("sync"));
    EXPECT_EQ(background(), ui::Color::white());
    driver.release(driver.find("sync"));
    // Aims at the label text, so the tap has to find the disabled button from inside it.
    driver.tap(driver.findText("Sync"));
    // Still 1 from the release while enabled; neither the later release nor the tap ran the
    // action.
    EXPECT_EQ(taps, 1);
}

// Goes through press, release and a changed title, checking at each stage that the body made by
// the style shows the label declared last. The style is set on the stack, so the button also has
// to inherit it.
TEST_F(DriverTest, AStyledButtonDrawsItsLatestDeclaredLabelWhenPressedReleasedAndRedeclared) {
    std::optional<StateRef<std::string>> title;
    Host host(parent([&](BuildContext& ctx) {
        title = ctx.state<std::string>("title", "Sync");
        return vstack({}, button([] {}, text(title->get()).accessibilityIdentifier("label")).accessibilityIdentifier("sync"))
            .buttonStyle(std::make_shared<PressedGreyStyle>());
    }));
    Driver driver(host, clock);
    driver.settle();
    EXPECT_EQ(driver.text(driver.find("sync")), "Sync");

    driver.press(driver.find("sync"));
    EXPECT_EQ(driver.text(driver.find("sync")), "Sync") << "the pressed body draws the same label";
    // The finder throws on more than one match, so this also shows that the released body's label
    // did not stay behind beside the pressed one.
    EXPECT_EQ(driver.find("label").element().kind(), ElementKind::text);
    driver.release(driver.find("sync"));
    EXPECT_EQ(driver.text(driver.find("sync")), "Sync");

    title->set("Sync now");
    driver.settle();
    EXPECT_EQ(driver.text(driver.find("sync")), "Sync now") << "a new declaration brings its label";
    // A second press after the change: the pressed body must take the new title and not the one it
    // drew the first time.
    driver.press(driver.find("sync"));
    EXPECT_EQ(driver.text(driver.find("sync")), "Sync now");
    driver.release(driver.find("sync"));
    EXPECT_EQ(driver.text(driver.find("sync")), "Sync now");
}

TEST_F(DriverTest, PullToRefreshRunsTheNearestRefreshableAction) {
    Log log = makeLog();
    // Two refreshable areas lie side by side under a page that has no action of its own, so the
    // starting point of a pull decides which one runs.
    Host host(vstack({}, text("title").accessibilityIdentifier("title"),
                     scrollView({}, vstack({}, text("row").accessibilityIdentifier("row")))
                         .accessibilityIdentifier("list")
                         .refreshable(logs(log, "list")),
                     vstack({}, text("footer").accessibilityIdentifier("footer")).refreshable(logs(log, "footer")))
                  .accessibilityIdentifier("page"));
    Driver driver(host, clock);
    driver.settle();

    struct Case {
        const char* scope;
        const char* ran;
    };
    const Case cases[] = {
        {"row", "list"},   // the enclosing scroll view's
        {"list", "list"},  // its own
        {"footer", "footer"},
        {"page", "list"},  // none above: the first below, in reading order
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison with a one-entry list also fails if both
        // actions ran or one ran twice.
        log->clear();
        driver.pullToRefresh(driver.find(c.scope));
        EXPECT_EQ(*log, std::vector<std::string>{c.ran}) << c.scope;
    }
    // The title has no action above it and nothing below it; those of its siblings do not count.
    EXPECT_THROW(driver.pullToRefresh(driver.find("title")), std::logic_error);
}

TEST_F(DriverTest, StylesAreInheritedAndTheInnermostDeclarationWins) {
    const ui::Color red = ui::Color::rgb255(255, 0, 0);
    const ui::Color blue = ui::Color::rgb255(0, 0, 255);
    // The stack declares a font, a red foreground and centred alignment, and each text overrides a
    // different part of that, or nothing.
    Host host(vstack({}, text("plain").accessibilityIdentifier("plain"),
                     text("own")
                         .font(ui::Font::system(24, ui::FontWeight::bold))
                         .foregroundColor(blue)
                         .accessibilityIdentifier("own"),
                     text("twice").foregroundColor(blue).foregroundColor(red).accessibilityIdentifier("twice"),
                     text("boxed").background(blue).lineLimit(2).accessibilityIdentifier("boxed"))
                  .font(ui::Font::system(16, ui::FontWeight::semibold))
                  .foregroundColor(red)
                  .multilineTextAlignment(TextAlignment::center));
    Driver driver(host, clock);
    driver.settle();

    struct Case {
        const char* id;
        ui::Font font;
        ui::Color foreground;
        std::optional<ui::Color> background;
        std::optional<int> lineLimit;
    };
    // The text "twice" declares blue and then red and resolves to blue: the modifier applied first
    // is the innermost. Were the last one to win, it would be red, which is also the inherited
    // colour.
    const Case cases[] = {
        {"plain", ui::Font::system(16, ui::FontWeight::semibold), red, std::nullopt, std::nullopt},
        {"own", ui::Font::system(24, ui::FontWeight::bold), blue, std::nullopt, std::nullopt},
        {"twice", ui::Font::system(16, ui::FontWeight::semibold), blue, std::nullopt, std::nullopt},
        {"boxed", ui::Font::system(16, ui::FontWeight::semibold), red, blue, 2},
    };
    for (const Case& c : cases) {
        const ResolvedStyle style = driver.style(driver.find(c.id));
        EXPECT_EQ(style.font, c.font) << c.id;
        EXPECT_EQ(style.foreground, c.foreground) << c.id;
        EXPECT_EQ(style.background, c.background) << c.id;
        EXPECT_EQ(style.lineLimit, c.lineLimit) << c.id;
        // Declared on the stack alone, so every text gets it by inheritance.
        EXPECT_EQ(style.alignment, TextAlignment::center) << c.id;
    }
}

TEST_F(DriverTest, FindersThrowWithTheDumpAndHandlesFollowIdentities) {
    std::optional<StateRef<bool>> shown;
    Host host(parent([&](BuildContext& ctx) {
        shown = ctx.state<bool>("shown", true);
        // The button has an explicit id, so its identity does not rest on its position, and an
        // empty element takes its place once the state is false.
        return vstack({}, text("a").accessibilityIdentifier("twin"), text("b").accessibilityIdentifier("twin"),
                      shown->get() ? button("Go", {}).accessibilityIdentifier("go").id("go") : empty());
    }));
    Driver driver(host, clock);
    driver.settle();

    EXPECT_EQ(driver.findAll("twin").size(), 2u);
    // The expected text is a line of the dump, that of the second twin, which shows that the
    // message carries the tree and not just a count.
    EXPECT_THAT([&] { driver.find("twin"); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::HasSubstr("Text [twin] \"b\"")));
    EXPECT_THROW(driver.find("missing"), std::logic_error);
    EXPECT_FALSE(driver.findIfAny("missing").has_value());
    // The texts of a subtree are joined by single spaces in tree order, button labels included.
    EXPECT_EQ(driver.text(driver.root()), "a b Go");
    // The third text is the label that the button makes from its title.
    EXPECT_EQ(driver.findAll(ElementKind::text).size(), 3u);

    const ElementHandle go = driver.find("go");
    EXPECT_EQ(go.parent().element().kind(), ElementKind::vstack);
    shown->set(false);
    driver.settle();
    // The handle object outlives its element; it is the lookup that throws once the identity has
    // gone.
    EXPECT_THROW(go.element(), std::logic_error);
    EXPECT_THROW(driver.tap(driver.findText("a")), std::logic_error);  // no button there
}

// Siblings sharing an id, an id with "/" and "%", and an open sheet: each handle a search returns names its own
// element, in tree order, then the sheet's.
TEST_F(DriverTest, SearchesNameEachMatchByItsOwnIdentity) {
    Host host(parent([](BuildContext& ctx) {
        // Starts as true, so the sheet is open after the first settle without an interaction.
        const auto sheetShown = ctx.state<bool>("sheetShown", true);
        return vstack({}, text("first").id("row").accessibilityIdentifier("row"),
                      text("second").id("row").accessibilityIdentifier("row"), text("plain"),
                      text("third").id("a/b%").accessibilityIdentifier("row"))
            .sheet(sheetShown.binding(), {}, [] { return text("in sheet").accessibilityIdentifier("row"); });
    }));
    Driver driver(host, clock);
    driver.settle();

    const std::vector<ElementHandle> rows = driver.findAll("row");
    std::vector<std::string> texts;
    std::vector<std::string> lastSegments;
    for (const ElementHandle& row : rows) {
        texts.push_back(driver.text(row));
        // The last segment is the part that names the element among its siblings.
        lastSegments.push_back(row.path().segments.back());
    }
    EXPECT_THAT(texts, ::testing::ElementsAre("first", "second", "third", "in sheet"));
    // An assertion that ends the test, since the range below takes three items and would run past
    // the end of a shorter list.
    ASSERT_EQ(lastSegments.size(), 4u);
    // A repeated id gets a suffix, so the second row is #row~1. In a/b% the slash becomes %2F and
    // the percent sign %25; escaping the percent sign too keeps an id with a literal %2F distinct
    // from one with a slash. The sheet's own segment is left out of the comparison.
    EXPECT_THAT(std::vector<std::string>(lastSegments.begin(), lastSegments.begin() + 3),
                ::testing::ElementsAre("#row", "#row~1", "#a%2Fb%25"));
    // Without an id the name is the index among all siblings from 0. The two rows before it count
    // although they have ids, so this one is 2.
    EXPECT_EQ(driver.findText("plain").path().segments.back(), "2");
}

}  // namespace
}  // namespace platform::declarative::testing
