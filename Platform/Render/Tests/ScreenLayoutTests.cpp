// What a picture shows of a screen, rule by rule: small trees checked through the frames the renderer
// reports drawing and a few pixels.
#include "Platform/Render/Tests/PictureTesting.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/Representable.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Declarative/State.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Transitioning.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::render {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using Kind = DrawnFrame::Kind;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
using testing::near;

// Height in points of the bar's row of buttons. A bar with a large title is expected to be this
// plus 52, so 96.
constexpr double kBar = 44;
// Used as slack, not as an exact height: a list's first text has to start within about one row of
// the bar's lower edge.
constexpr double kRowHeight = 44;

// A window drawn, with what the renderer reported drawing.
struct Drawn {
    // Read in points, at 2 pixels a point: at(100, 150) looks at pixel (200, 300).
    testing::Picture picture;
    // Kept in the order the renderer reported them. The tests compare their rects with window
    // coordinates.
    std::vector<DrawnFrame> frames;

    // Matches kind and name exactly and keeps the drawing order; the result is empty when nothing
    // matches. The tests look a view up by its accessibility identifier and a text by its whole
    // string.
    std::vector<DrawnFrame> all(Kind kind, const std::string& name) const {
        std::vector<DrawnFrame> found;
        for (const auto& frame : frames) {
            if (frame.kind == kind && frame.name == name) found.push_back(frame);
        }
        return found;
    }
    // Ignores the name, so bars can be counted whatever title they carry.
    std::vector<DrawnFrame> all(Kind kind) const {
        std::vector<DrawnFrame> found;
        for (const auto& frame : frames) {
            if (frame.kind == kind) found.push_back(frame);
        }
        return found;
    }
    // The one frame drawn of `name`; a failure when there is none or several.
    ui::Rect rect(Kind kind, const std::string& name) const {
        const auto found = all(kind, name);
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value. The test goes on with an empty rect, or with the first of several, and
        // is already marked as failed.
        EXPECT_EQ(found.size(), 1u) << "drawn " << found.size() << " times: " << name;
        return found.empty() ? ui::Rect{} : found.front().rect;
    }
    // True for one drawing or more, and records no failure by itself. That makes it the call for
    // checking that something is absent, where rect() would fail the test.
    bool drew(Kind kind, const std::string& name) const { return !all(kind, name).empty(); }
    // The one navigation bar drawn.
    ui::Rect bar() const {
        // Counts bars of any title, so a second bar from a nested stack fails here even when its
        // title differs from the first.
        const auto bars = all(Kind::navigationBar);
        EXPECT_EQ(bars.size(), 1u) << "bars drawn";
        return bars.empty() ? ui::Rect{} : bars.front().rect;
    }
};

// Draws the window once and returns a snapshot: later changes to the window need another call. The
// reports arrive through a callback while renderPNG runs, and the picture is decoded from its
// result.
Drawn render(const ui::Window& window) {
    RenderOptions options;
    // Picture has no default constructor, so it starts from empty data and is replaced once there
    // is a PNG.
    Drawn drawn{testing::Picture({}), {}};
    // Captures the local `drawn` by reference, which holds because `options` is a local of this
    // same call and ends with it.
    options.drawn = [&](const DrawnFrame& frame) { drawn.frames.push_back(frame); };
    auto png = renderPNG(window, options);
    EXPECT_TRUE(png.isSuccess()) << (png.isFailure() ? png.error()->description() : "");
    // Picture assumes 2 pixels a point when no scale is passed. If the options were ever given
    // another scale, the same number would have to be passed here, or the points sampled would be
    // the wrong ones.
    if (png.isSuccess()) drawn.picture = testing::Picture(png.value());
    return drawn;
}

// The identifier is the name under which rect() and drew() find the view among the frames of
// Kind::view. The frame may stay empty for views that constraints or a stack will place.
std::shared_ptr<ui::View> colored(ui::Color color, const std::string& identifier, ui::Rect frame = {}) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(color);
    view->accessibility().identifier = identifier;
    return view;
}

// The title is what the tests look for in the bar and the back button. The identifier sits on the
// controller's root view, so finding it among the drawn frames means the screen itself was drawn.
std::shared_ptr<ui::ViewController> screen(const std::string& title, ui::Color color, const std::string& identifier) {
    auto controller = ui::make<ui::ViewController>();
    controller->setTitle(title);
    controller->view()->setBackgroundColor(color);
    controller->view()->accessibility().identifier = identifier;
    return controller;
}

// Compares origin and size apart, so a failure tells a moved view from a resized one. The default
// tolerance of half a point is one pixel at the pictures' scale.
void expectRect(ui::Rect actual, ui::Rect expected, double tolerance = 0.5) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

TEST(ScreenLayoutTest, ANavigationControllerShowsItsTopScreenOnly) {
    ui::testing::ApplicationScope scope({390, 300});
    auto navigation = ui::make<ui::NavigationController>(screen("Accounts", kRed, "below"));
    scope.window()->setRootViewController(navigation);
    ui::testing::Driver driver(scope);
    // Pushed without animation and then settled, so the picture shows the end state and not a
    // moment of the transition.
    navigation->push(screen("Account 7", kBlue, "top"), false);
    driver.settle();
    const Drawn drawn = render(*scope.window());
    EXPECT_TRUE(drawn.drew(Kind::view, "top"));
    // The pixel check below could not tell this: a red screen drawn first and then covered by the
    // blue one would leave the same colours. The reported frames can.
    EXPECT_FALSE(drawn.drew(Kind::view, "below")) << "the screen under the top one is not drawn";
    EXPECT_TRUE(near(drawn.picture.at(100, 150), kBlue));
    // Called for its own check that exactly one bar was drawn; the rect is not needed.
    drawn.bar();
    EXPECT_TRUE(drawn.drew(Kind::text, "Account 7")) << "the bar's title";
    EXPECT_TRUE(drawn.drew(Kind::text, "Accounts")) << "the back button names the screen below";
}

// Places the presented view in the left 120 points whatever the container's size. In the 200-point
// window of the test, 80 points stay free at the right.
class FixedFramePresentation final : public ui::PresentationController {
public:
    using ui::PresentationController::PresentationController;
    ui::Rect frameOfPresentedViewInContainerView() const override { return {{0, 0}, {120, 300}}; }
};

// Supplies the fixed frame above to a presentation that asks its delegate for a presentation
// controller. The third controller passed in plays no part.
class DrawerDelegate final : public ui::TransitioningDelegate {
public:
    std::shared_ptr<ui::PresentationController> presentationController(std::shared_ptr<ui::ViewController> presented,
                                                                       std::shared_ptr<ui::ViewController> presenting,
                                                                       std::shared_ptr<ui::ViewController>) override {
        return std::make_shared<FixedFramePresentation>(std::move(presented), std::move(presenting));
    }
};

TEST(ScreenLayoutTest, APresentationHidesItsPresenterOnlyWhereItCoversIt) {
    // Both cases install the same delegate, so the style alone makes the difference: the
    // full-screen case has to cover the window although the delegate offers a narrower frame.
    const struct {
        const char* name;
        ui::ModalPresentationStyle style;
        bool presenterShows;
    } cases[] = {
        {"a full-screen presentation leaves nothing of what is under it", ui::ModalPresentationStyle::fullScreen, false},
        {"a drawer lets its presenter show beside it", ui::ModalPresentationStyle::custom, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ApplicationScope scope({200, 300});
        auto root = screen("Home", kRed, "presenter");
        scope.window()->setRootViewController(root);
        // Held in a local because the presented controller gets a weak pointer. A delegate created
        // inside the call that sets it would be gone before the presentation starts.
        auto delegate = std::make_shared<DrawerDelegate>();
        auto presented = screen("Menu", kBlue, "presented");
        presented->setModalPresentationStyle(c.style);
        presented->setTransitioningDelegate(std::weak_ptr<ui::TransitioningDelegate>(delegate));
        root->present(presented, false);
        ui::testing::Driver(scope).settle();
        const Drawn drawn = render(*scope.window());
        // x = 60 is inside the 120-point drawer, so the presented screen is blue there in both
        // cases.
        EXPECT_TRUE(near(drawn.picture.at(60, 150), kBlue));
        EXPECT_EQ(drawn.drew(Kind::view, "presenter"), c.presenterShows);
        // x = 180 is past the drawer's edge at 120: red from the presenter beside the drawer, blue
        // when the presentation fills the window.
        EXPECT_TRUE(near(drawn.picture.at(180, 150), c.presenterShows ? kRed : kBlue));
    }
}

// A screen presented as a sheet of the platform's (the default style) without a background of its own is
// drawn over the system background; one presented over the full screen (an alert's style) lets what is
// under it show.
TEST(ScreenLayoutTest, ASheetWithoutABackgroundIsDrawnOverTheSystemBackground) {
    const struct {
        const char* name;
        ui::ModalPresentationStyle style;
        bool presenterShows;
    } cases[] = {
        {"the default style", ui::ModalPresentationStyle::automatic, false},
        {"a page sheet", ui::ModalPresentationStyle::pageSheet, false},
        {"over the full screen", ui::ModalPresentationStyle::overFullScreen, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ApplicationScope scope({200, 300});
        auto root = screen("Home", kRed, "presenter");
        scope.window()->setRootViewController(root);
        // No background colour is set on this controller's view. That is the point of the test, so
        // the helper screen() is not used here.
        auto presented = ui::make<ui::ViewController>();
        // Covers x and y from 10 to 60. The sample at (30, 30) falls on it and shows that the
        // presentation itself was drawn; the one at (150, 250) falls beside it, where only a
        // background can show.
        presented->view()->addSubview(colored(kBlue, "content", {{10, 10}, {50, 50}}));
        presented->setModalPresentationStyle(c.style);
        root->present(presented, false);
        ui::testing::Driver(scope).settle();
        const Drawn drawn = render(*scope.window());
        EXPECT_TRUE(near(drawn.picture.at(30, 30), kBlue));
        // White stands for the system background here. The presenter is red, so the two outcomes
        // cannot be confused.
        EXPECT_TRUE(near(drawn.picture.at(150, 250), c.presenterShows ? kRed : kWhite));
    }
}

// A navigation controller whose screen hosts `tree`.
struct HostedScreen {
    // Declared first, so it is built before the controllers below and destroyed after them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<d::HostingController> page;
    std::shared_ptr<ui::NavigationController> navigation;

    // The window is settled when the constructor returns, so a test may render at once. A test
    // that changes the layout afterwards, such as the one for large titles, settles again.
    explicit HostedScreen(d::Element tree, ui::Size size = {390, 844}) : scope(size) {
        page = ui::make<d::HostingController>(std::move(tree));
        // Tests rely on this title: one expects it as the large title, another expects an inner
        // stack's title to take its place.
        page->setTitle("Records");
        navigation = ui::make<ui::NavigationController>(page);
        scope.window()->setRootViewController(navigation);
        d::ScreenDriver(scope).settle();
    }
};

TEST(ScreenLayoutTest, ANavigationStackInsideAScreenShowsItsTitleInTheScreensBar) {
    // There are two sources of a bar here: the navigation controller of HostedScreen and the stack
    // in the tree. They have to end up sharing the outer one.
    HostedScreen shown(d::navigationStack(
        d::list(d::navigationLink(d::text("Accounts"), [] { return d::text("Account list").navigationTitle("Accounts"); }))
            .navigationTitle("Object Types")));
    const Drawn first = render(*shown.scope.window());
    // ASSERT, because front() is called on this list below and must not be reached when it is
    // empty.
    ASSERT_EQ(first.all(Kind::navigationBar).size(), 1u) << "one bar, never two";
    const ui::Rect bar = first.bar();
    // The bar's top is read from the controller instead of being written as a number, so the check
    // does not depend on how much room the window leaves above the bar.
    expectRect(bar, {{0, shown.navigation->navigationBar().frame().minY()}, {390, kBar}});
    EXPECT_EQ(first.all(Kind::navigationBar).front().name, "Object Types") << "the inner stack's title replaces the outer";
    EXPECT_FALSE(first.drew(Kind::text, "Records"));
    EXPECT_GE(first.rect(Kind::text, "Accounts").minY(), bar.maxY()) << "the stack's content starts under the one bar";
    // Together with the line before, the row's text must start between 0 and 44 points below the
    // bar. This also catches content pushed down by the height of a second bar.
    EXPECT_LT(first.rect(Kind::text, "Accounts").minY(), bar.maxY() + kRowHeight);

    d::ScreenDriver driver(shown.scope);
    // The tap goes through the hosted tree, found by the link's text. `first` is a snapshot and
    // does not change, so the window is rendered again after settling.
    driver.declarative(*shown.page).tap(driver.declarative(*shown.page).findText("Accounts"));
    driver.settle();
    const Drawn pushed = render(*shown.scope.window());
    ASSERT_EQ(pushed.all(Kind::navigationBar).size(), 1u);
    EXPECT_EQ(pushed.all(Kind::navigationBar).front().name, "Accounts");
    EXPECT_TRUE(pushed.drew(Kind::text, "Object Types")) << "the back button names the stack's screen below";
    // 195 is the middle of the 390-point window.
    EXPECT_LT(pushed.rect(Kind::text, "Object Types").maxX(), 195.0) << "at the leading end";
}

TEST(ScreenLayoutTest, AListStartsAtTheTopUnderTheBar) {
    std::vector<d::Element> rows;
    // At 44 points a row, 30 rows would need 1320 points, more than the 844-point window, so the
    // list has good use for the whole height. If the spacer took a share, Row 0 would move down.
    for (int index = 0; index < 30; ++index) rows.push_back(d::text("Row " + std::to_string(index)));
    // A column layout puts a flexible space before its child: a list takes what it leaves.
    HostedScreen shown(d::vstack({.alignment = d::Alignment::center, .spacing = 0.0}, d::spacer(),
                                 d::listOf(d::ElementKind::list, std::move(rows))));
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect first = drawn.rect(Kind::text, "Row 0");
    EXPECT_GE(first.minY(), drawn.bar().maxY());
    // Leaves 8 + 44 = 52 points for the space above the first text. A list placed lower by the
    // spacer would exceed it.
    EXPECT_LT(first.minY(), drawn.bar().maxY() + 8 + kRowHeight) << "the first row is right under the bar, not centred";
    // Row 12 would start about 12 x 44 = 528 points below the first one, so it shows only if the
    // list got well over half the window.
    EXPECT_TRUE(drawn.drew(Kind::text, "Row 12")) << "the rows go on down the screen";
}

TEST(ScreenLayoutTest, ALargeTitleShowsUnderTheBarsRowAndTheScreenStartsBelowIt) {
    HostedScreen shown(d::vstack({.spacing = 0.0}, d::text("Accounts"), d::spacer()));
    // Set after HostedScreen has already settled with an ordinary bar, which is why the window is
    // settled a second time before rendering.
    shown.navigation->navigationBar().prefersLargeTitles = true;
    shown.navigation->navigationBar().largeTitleTextAttributes.font = ui::Font::system(24, ui::FontWeight::semibold);
    d::ScreenDriver(shown.scope).settle();
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect bar = drawn.bar();
    // 44 for the row of buttons and 52 for the large title: 96 in all.
    EXPECT_NEAR(bar.size.height, kBar + 52, 0.5);
    // rect() also requires the title to be drawn exactly once, so it must not appear in the bar's
    // row as well as under it.
    const ui::Rect title = drawn.rect(Kind::text, "Records");
    EXPECT_GT(title.minY(), bar.minY() + kBar) << "under the row of bar buttons";
    EXPECT_NEAR(title.minX(), 16, 0.5) << "at the leading margin";
    EXPECT_NEAR(drawn.rect(Kind::text, "Accounts").minY(), bar.maxY(), 0.5) << "the screen starts under the large title";
}

TEST(ScreenLayoutTest, ContentThatPullsToRefreshStartsAtTheTop) {
    // The refresh action is empty because only the layout matters: being refreshable turns the
    // stack into scrolled content that begins at the top.
    HostedScreen shown(d::vstack({.spacing = 0.0}, d::text("Accounts"), d::text("Contacts")).refreshable([] {}));
    const Drawn drawn = render(*shown.scope.window());
    EXPECT_NEAR(drawn.rect(Kind::text, "Accounts").minY(), drawn.bar().maxY(), 0.5) << "scrolled content, not centred";
}

TEST(ScreenLayoutTest, ATrimmedRingDrawsOnlyItsPartAndNothingJoinsItsOutline) {
    // The text stands before the circle so that something is drawn ahead of the ring's outline; a
    // stray line joining the two would cross the text's area. `to` is the fraction of the circle
    // that is kept.
    const auto ring = [](double to) {
        return d::hstack({.spacing = 8.0}, d::text("Accounts"),
                         d::circle().trim(0, to).stroke({.color = kGreen, .lineWidth = 3}).frame({.width = 16, .height = 16}));
    };
    HostedScreen empty(ring(0), {390, 300});
    const Drawn none = render(*empty.scope.window());
    // Searches the whole window, since a stray dot or line could land anywhere.
    EXPECT_FALSE(none.picture.contains({{0, 0}, {390, 300}}, kGreen)) << "a ring trimmed to nothing draws nothing";
    HostedScreen half(ring(0.5), {390, 300});
    const Drawn drawn = render(*half.scope.window());
    const ui::Rect text = drawn.rect(Kind::text, "Accounts");
    // The ring's box is not reported by name here, so it is worked out from the text: 8 points of
    // spacing to the right, and 16 points high about the same middle. With a text ending at x =
    // 240 and centred on y = 150, the box starts at (248, 142).
    const ui::Rect box{{text.maxX() + 8, text.midY() - 8}, {16, 16}};
    // Searches from 1 to 9 points below the middle, so the stroke outside the box counts too.
    EXPECT_TRUE(drawn.picture.contains({{box.minX(), box.midY() + 1}, {16, 8}}, kGreen)) << "the lower half, clockwise from the right";
    // Runs from 2 points above the box to 4 points below its top. It stops 4 points short of the
    // middle, so the ends of the 3-point stroke of the lower half do not count as upper half.
    EXPECT_FALSE(drawn.picture.contains({{box.minX(), box.minY() - 2}, {16, 6}}, kGreen)) << "not the upper half";
    EXPECT_FALSE(drawn.picture.contains({{0, text.minY()}, {text.maxX(), text.size.height}}, kGreen))
        << "no line from the text before it";
}

TEST(ScreenLayoutTest, SpacersShareWhatTheOtherChildrenLeave) {
    HostedScreen row(d::hstack({.spacing = 8.0}, d::text("Start the queue").padding(16), d::spacer(),
                               d::text("Delete all").padding(16)),
                     {390, 300});
    const Drawn drawn = render(*row.scope.window());
    const ui::Rect start = drawn.rect(Kind::text, "Start the queue"), remove = drawn.rect(Kind::text, "Delete all");
    // The texts share font and padding, so if the row squeezed one of them into two lines its
    // height would differ.
    EXPECT_NEAR(start.size.height, remove.size.height, 0.5) << "both texts keep one line";
    EXPECT_NEAR(start.minX(), 16, 0.5);
    // The row fills the window's width, so each end text is inset by its own padding: from 16 at
    // the left to 374 at the right.
    EXPECT_NEAR(remove.maxX(), 390 - 16, 0.5) << "the spacer takes the space between";

    // Rows of a column with a spacer after each share the height left over equally.
    HostedScreen column(d::vstack({.alignment = d::Alignment::leading, .spacing = 0.0}, d::text("One"), d::spacer(),
                                  d::text("Two"), d::spacer(), d::text("Three"), d::spacer()),
                        {390, 500});
    // There is a spacer after each of the three texts. With 400 points under the bar and texts 20
    // high, each spacer would get (400 - 60) / 3, about 113, and the rows would start about 133
    // apart.
    const Drawn rows = render(*column.scope.window());
    const double one = rows.rect(Kind::text, "One").minY(), two = rows.rect(Kind::text, "Two").minY(),
                 three = rows.rect(Kind::text, "Three").minY();
    EXPECT_NEAR(one, rows.bar().maxY(), 0.5) << "the first row at the top";
    EXPECT_NEAR(two - one, three - two, 0.5) << "equal shares";
    // Equal distances alone would also hold for spacers that took no space; this shows that the
    // height left over was really handed out.
    EXPECT_GT(three - two, 100.0) << "the whole height shared";
}

TEST(ScreenLayoutTest, ALinksTrailingContentStopsLeftOfItsChevron) {
    // A cache row of the console: its count at the trailing end, before the link's chevron.
    HostedScreen shown(d::list(d::navigationLink(d::hstack({}, d::text("Module cache"), d::spacer(), d::text("58")),
                                                 [] { return d::text("Modules"); })),
                       {390, 400});
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect count = drawn.rect(Kind::text, "58");
    // The count must end before 390 - 16 - 12 = 362, which leaves the margin and the chevron's
    // room free.
    EXPECT_LT(count.maxX(), 390 - 16 - 12) << "the count does not run under the chevron";
    // It must also end after 390 - 16 - 40 = 334. Without this lower limit, a count that stayed
    // next to the title would pass.
    EXPECT_GT(count.maxX(), 390 - 16 - 40) << "it still stands at the trailing end";
}

TEST(ScreenLayoutTest, ALazyStacksRowsTakeTheirIdealHeightAndShareOutNoSpace) {
    // A row as the drafts list builds it: two lines with a spacer between, at most 100 high.
    const auto row = [](const std::string& title) {
        // The spacer would let the row grow to its maximum of 100 if the stack offered it space.
        return d::vstack({.alignment = d::Alignment::leading, .spacing = 0.0}, d::text(title), d::spacer(),
                         d::text("Account"))
            .frame({.minHeight = 42, .maxHeight = 100});
    };
    // The window is 700 high, so there is room for both rows at 100 points. If they stay small, it
    // is not for lack of space.
    HostedScreen shown(d::lazyVStack({.alignment = d::Alignment::leading, .spacing = 0.0}, row("First"), row("Second")),
                       {390, 700});
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect first = drawn.rect(Kind::text, "First"), second = drawn.rect(Kind::text, "Second");
    // Rows stretched to their maximum would start 100 points apart, well over this limit.
    EXPECT_LT(second.minY() - first.minY(), 60.0) << "each row at its ideal height, not stretched to its maximum";
}

// The text drawn alone, then in a frame `width` wide, at the top left of a window.
Drawn textPicture(const std::string& text, std::optional<double> width) {
    // The window lasts only for this call. The result holds the decoded picture and the reported
    // frames, so it can be read after the window is gone.
    ui::testing::ApplicationScope scope({300, 300});
    // The inner frame sets the width in which the text has to wrap; without a width the text takes
    // its natural size. Blue lets the picture be searched for its letters.
    d::Element shown = width ? d::text(text).foregroundColor(kBlue).frame({.width = *width})
                             : d::text(text).foregroundColor(kBlue);
    // The outer frame fills the window and pins the text to the top left. Without it, a small tree
    // could be placed in the middle instead.
    const auto page = ui::make<d::HostingController>(std::move(shown).frame(
        {.maxWidth = d::FrameSpec::infinity, .maxHeight = d::FrameSpec::infinity, .alignment = d::Alignment::topLeading}));
    scope.window()->setRootViewController(page);
    d::ScreenDriver(scope).settle();
    return render(*scope.window());
}

TEST(ScreenLayoutTest, TextsWrapBetweenWords) {
    // Measured from a drawing, so the test does not depend on the metrics of the font.
    const ui::Rect word = textPicture("MMMM", std::nullopt).rect(Kind::text, "MMMM");
    const double width = word.size.width * 1.5;  // room for one word, not two
    const Drawn drawn = textPicture("MMMM MMMM", width);
    const ui::Rect both = drawn.rect(Kind::text, "MMMM MMMM");
    EXPECT_NEAR(both.size.height, 2 * word.size.height, 1) << "two lines";
    EXPECT_TRUE(drawn.picture.contains({both.origin, word.size}, kBlue));
    // The strip runs from just past the first word to the end of the line. With a word 40 wide the
    // line is 60 wide and the strip covers x from 42 to 60. It is 0.9 of a line high, to keep
    // clear of the second line's letters.
    EXPECT_FALSE(drawn.picture.contains({{both.minX() + word.size.width + 2, both.minY()},
                                         {width - word.size.width - 2, word.size.height * 0.9}},
                                        kBlue))
        << "the first line holds the first word only";
    // Eight letters without a space are twice as wide as the word measured, and the line holds 1.5
    // of it: about six letters fit and two go to the second line.
    const Drawn long_ = textPicture("MMMMMMMM", width);
    EXPECT_NEAR(long_.rect(Kind::text, "MMMMMMMM").size.height, 2 * word.size.height, 1)
        << "a word wider than its line breaks inside it";
}

// Imperative views placed by their constraints: each case builds a 200 x 200 root's subviews.
struct ConstraintCase {
    const char* name;
    // Gets the controller's view, already in the window. Views made here must be added to it or to
    // a view under it, because the local pointers end with the call.
    std::function<void(ui::View& root)> build;
    std::vector<std::pair<std::string, ui::Rect>> frames;  // in the window (the root is at 0,0)
};

// Turns off the translation of the autoresizing mask, so that the view's empty frame does not
// become constraints competing with those of the case. The view is in its parent before the case
// activates anything.
std::shared_ptr<ui::View> constrained(ui::View& parent, const std::string& identifier, ui::Color color = kGreen) {
    auto view = colored(color, identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(view);
    return view;
}

// Is not added to a parent; the caller hands the label to a stack view.
std::shared_ptr<ui::Label> label(const std::string& text, const std::string& identifier) {
    auto made = ui::make<ui::Label>();
    made->setText(text);
    made->accessibility().identifier = identifier;
    made->setTranslatesAutoresizingMaskIntoConstraints(false);
    return made;
}

TEST(ScreenLayoutTest, ConstraintsPlaceImperativeViews) {
    const ConstraintCase cases[] = {
        {"edges pinned with constants",
         [](ui::View& root) {
             auto bar = constrained(root, "bar");
             // The constant is added to the other anchor, so an inset from the trailing edge is
             // negative: 200 - 16 = 184 for the end, less 16 for the start, gives a width of 168.
             ui::LayoutConstraint::activate({bar->leadingAnchor().constraint(root.leadingAnchor(), 16),
                                             bar->trailingAnchor().constraint(root.trailingAnchor(), -16),
                                             bar->topAnchor().constraint(root.topAnchor(), 10),
                                             bar->heightAnchor().constraint(44)});
         },
         {{"bar", {{16, 10}, {168, 44}}}}},
        {"a chain of siblings, a ratio and centring",
         [](ui::View& root) {
             auto first = constrained(root, "first"), second = constrained(root, "second");
             // Width 200 x 0.25 = 50, and the height follows the width. Centring gives y = (200 -
             // 50) / 2 = 75. The second view then starts at x = 50 + 5 = 55 and y = 75 + 50 = 125,
             // so its place depends on the first being solved.
             ui::LayoutConstraint::activate({first->leadingAnchor().constraint(root.leadingAnchor()),
                                             first->widthAnchor().constraint(root.widthAnchor(), 0.25),
                                             first->heightAnchor().constraint(first->widthAnchor()),
                                             first->centerYAnchor().constraint(root.centerYAnchor()),
                                             second->leadingAnchor().constraint(first->trailingAnchor(), 5),
                                             second->topAnchor().constraint(first->bottomAnchor()),
                                             second->widthAnchor().constraint(20),
                                             second->heightAnchor().constraint(10)});
         },
         {{"first", {{0, 75}, {50, 50}}}, {"second", {{55, 125}, {20, 10}}}}},
        {"a required constraint wins over an optional one, the stronger optional over the weaker",
         [](ui::View& root) {
             auto box = constrained(root, "box");
             auto weak = box->widthAnchor().constraint(50);
             weak->setPriority(500);
             auto weaker = box->heightAnchor().constraint(50);
             weaker->setPriority(250);
             auto stronger = box->heightAnchor().constraint(30);
             stronger->setPriority(750);
             // The order rules out a simpler rule than priority: if the last constraint won, the
             // width would be 50, and if the first won, the height would be 50. No required
             // constraint sets the height, so the two optional ones decide it.
             ui::LayoutConstraint::activate({box->widthAnchor().constraint(100), weak, weaker, stronger,
                                             box->leadingAnchor().constraint(root.leadingAnchor()),
                                             box->topAnchor().constraint(root.topAnchor())});
         },
         {{"box", {{0, 0}, {100, 30}}}}},
        {"a vertical stack view centres its views and spaces them",
         [](ui::View& root) {
             auto top = colored(kRed, "top"), middle = colored(kBlue, "middle");
             auto stack = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{top, middle});
             stack->axis = ui::Axis::vertical;
             stack->alignment = ui::StackAlignment::center;
             // The spacing applies after `top`, so `middle` starts at 40 + 8 = 48.
             stack->setCustomSpacing(8, *top);
             stack->setTranslatesAutoresizingMaskIntoConstraints(false);
             root.addSubview(stack);
             // `top` is 200 x 1 - 32 = 168 wide, and centring leaves 16 on each side. `middle` has
             // no height constraint and takes what is left of the stack: 200 - 48 = 152.
             ui::LayoutConstraint::activate({stack->topAnchor().constraint(root.topAnchor()),
                                             stack->bottomAnchor().constraint(root.bottomAnchor()),
                                             stack->leadingAnchor().constraint(root.leadingAnchor()),
                                             stack->trailingAnchor().constraint(root.trailingAnchor()),
                                             top->heightAnchor().constraint(40),
                                             top->widthAnchor().constraint(stack->widthAnchor(), 1, -32),
                                             middle->widthAnchor().constraint(stack->widthAnchor())});
         },
         {{"top", {{16, 0}, {168, 40}}}, {"middle", {{0, 48}, {200, 152}}}}},
        {"a hidden arranged view takes no place",
         [](ui::View& root) {
             auto gone = colored(kRed, "gone"), shown = colored(kBlue, "shown");
             gone->setHidden(true);
             auto stack = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{gone, shown});
             stack->axis = ui::Axis::vertical;
             // Shows that the hidden view's spacing goes with it: if the gap were kept, `shown`
             // would start at y = 10 and not fill all 200 points.
             stack->spacing = 10;
             stack->setFrame({{0, 0}, {200, 200}});
             root.addSubview(stack);
         },
         {{"shown", {{0, 0}, {200, 200}}}}},
        {"edges pinned to a scroll view are its content's; its width is its frame's",
         [](ui::View& root) {
             // If the four edges meant the scroll view's frame, they would force the content to be
             // 200 wide, against the width of 1.5 x 200 = 300. The expected 300 is also wider than
             // the frame, so the reported rect is not cut to the visible part.
             auto scroll = ui::make<ui::ScrollView>();
             scroll->accessibility().identifier = "scroll";
             scroll->setFrame({{0, 0}, {200, 100}});
             root.addSubview(scroll);
             auto content = constrained(*scroll, "content");
             ui::LayoutConstraint::activate({content->leadingAnchor().constraint(scroll->leadingAnchor()),
                                             content->trailingAnchor().constraint(scroll->trailingAnchor()),
                                             content->topAnchor().constraint(scroll->topAnchor()),
                                             content->bottomAnchor().constraint(scroll->bottomAnchor()),
                                             content->heightAnchor().constraint(scroll->heightAnchor()),
                                             content->widthAnchor().constraint(scroll->widthAnchor(), 1.5)});
         },
         {{"content", {{0, 0}, {300, 100}}}}},
        {"a view that no constraint names keeps its frame",
         [](ui::View& root) {
             auto loose = colored(kRed, "loose", {{10, 20}, {30, 40}});
             // The mask's translation is off and no constraint replaces it, so nothing defines a
             // place for the view except the frame it was made with.
             loose->setTranslatesAutoresizingMaskIntoConstraints(false);
             root.addSubview(loose);
         },
         {{"loose", {{10, 20}, {30, 40}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no views or constraints carry over from the one before.
        ui::testing::ApplicationScope scope({200, 200});
        auto controller = ui::make<ui::ViewController>();
        scope.window()->setRootViewController(controller);
        c.build(*controller->view());
        // Rendered straight after the build; unlike the hosted screens, nothing settles the window
        // in between.
        const Drawn drawn = render(*scope.window());
        for (const auto& [identifier, frame] : c.frames) {
            SCOPED_TRACE(identifier);
            // Goes through rect(), so a view that is missing or drawn twice fails with its
            // identifier as well as the case's name.
            expectRect(drawn.rect(Kind::view, identifier), frame);
        }
    }
}

TEST(ScreenLayoutTest, LabelsKeepTheirNaturalSizeAndTheLeastHuggingOneStretches) {
    ui::testing::ApplicationScope scope({300, 100});
    auto controller = ui::make<ui::ViewController>();
    scope.window()->setRootViewController(controller);
    auto name = label("Name", "name"), value = label("Edge & Sons", "value");
    // Lowers the label's resistance to growing below that of `name`, which keeps its default.
    // Without this line nothing here would say which of the two takes the free width.
    value->setContentHuggingPriority(200, ui::Axis::horizontal);
    auto row = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{name, value});
    row->spacing = 8;
    row->alignment = ui::StackAlignment::center;
    row->setFrame({{0, 0}, {300, 100}});
    controller->view()->addSubview(row);
    const Drawn drawn = render(*scope.window());
    const ui::Rect nameFrame = drawn.rect(Kind::view, "name"), valueFrame = drawn.rect(Kind::view, "value");
    EXPECT_NEAR(nameFrame.minX(), 0, 0.5);
    EXPECT_GT(nameFrame.size.width, 20.0);
    EXPECT_LT(nameFrame.size.width, 60.0) << "the hugging label keeps its text's width";
    EXPECT_NEAR(valueFrame.minX(), nameFrame.maxX() + 8, 0.5);
    // The second label gets all that the first and the spacing leave: with a name 40 wide, it runs
    // from 48 to 300.
    EXPECT_NEAR(valueFrame.maxX(), 300, 0.5) << "the other one stretches to the end";
    EXPECT_NEAR(nameFrame.midY(), 50, 0.5) << "centred across";
    // The row is 100 high, so a label stretched across it would fail here although its middle
    // would still be at 50.
    EXPECT_LT(nameFrame.size.height, 40.0);
}

// Makes the table and also serves its rows, so one object has to live as long as the table needs
// data. Set self_ before the tree is hosted: makeView reads it to install the data source.
class TableRepresentable final : public d::ViewRepresentable, public ui::TableViewDataSource {
public:
    std::shared_ptr<ui::View> makeView(d::RepresentableContext&) override {
        // The starting frame differs on purpose from the 300 x 120 the layout gives later, so rows
        // that kept this first width would be noticed.
        table_ = ui::make<ui::TableView>(ui::Rect{{0, 0}, {390, 844}}, ui::TableStyle::insetGrouped);
        table_->accessibility().identifier = "options";
        table_->dataSource = std::weak_ptr<ui::TableViewDataSource>(self_.lock());
        // Comes after the data source is set, so the reload has rows to ask for.
        table_->reloadData();
        return table_;
    }
    int numberOfRows(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath path) override {
        auto cell = ui::make<ui::TableViewCell>(ui::CellStyle::standard, std::nullopt);
        // The row number makes the cells findable as "option 0" and "option 1".
        cell->accessibility().identifier = "option " + std::to_string(path.row);
        return cell;
    }
    // Weak, since a shared pointer to itself would keep the object alive for good.
    std::weak_ptr<TableRepresentable> self_;

private:
    std::shared_ptr<ui::TableView> table_;
};

TEST(ScreenLayoutTest, ARepresentablesViewIsDrawnWhereTheLayoutPutsIt) {
    auto options = std::make_shared<TableRepresentable>();
    // Has to come before HostedScreen, whose constructor settles the tree and so may already call
    // makeView.
    options->self_ = options;
    HostedScreen shown(d::vstack({.spacing = 0.0}, d::rectangle().fill(kRed).frame({.height = 100}),
                                 d::representable(options).frame({.height = 120}), d::spacer())
                           .frame({.width = 300}));
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect table = drawn.rect(Kind::view, "options");
    // The column is 300 wide and centred in 390, so x = (390 - 300) / 2 = 45. The red rectangle
    // above takes the first 100 points under the bar.
    expectRect(table, {{45, drawn.bar().maxY() + 100}, {300, 120}});
    const ui::Rect row = drawn.rect(Kind::view, "option 0");
    EXPECT_NEAR(row.minX(), table.minX() + ui::TableView::insetGroupedMargin, 0.5);
    EXPECT_NEAR(row.maxX(), table.maxX() - ui::TableView::insetGroupedMargin, 0.5) << "rows follow the drawn width";
    const ui::Color background = ui::Color::system(ui::SystemColor::groupedBackground);
    // Samples one pixel in from the row's corner. With square corners it would be the card's white
    // instead of the grouped background.
    EXPECT_TRUE(near(drawn.picture.at(row.minX() + 0.5, row.minY() + 0.5), background)) << "the section's card is rounded";
    EXPECT_TRUE(near(drawn.picture.at(row.midX(), row.midY()), kWhite));
    // A quarter point above the lower edge reaches the last row of pixels: for an edge at 200,
    // 199.75 x 2 = 399.5 is cut to pixel 399. A separator can be that thin, so a larger offset
    // could miss it.
    EXPECT_FALSE(near(drawn.picture.at(row.midX(), row.maxY() - 0.25), kWhite)) << "a separator under the first row";
    const ui::Rect last = drawn.rect(Kind::view, "option 1");
    EXPECT_TRUE(near(drawn.picture.at(last.midX(), last.maxY() - 0.25), kWhite)) << "none under the last";
}

// 24 x 24 pixels of opaque red. At full alpha the premultiplied value equals the plain colour.
ui::Image redSquare() {
    auto bitmap = std::make_shared<ui::Bitmap>();
    bitmap->width = 24;
    bitmap->height = 24;
    bitmap->premultipliedARGB.assign(24 * 24, 0xFFFF0000);
    return ui::Image::bitmap(bitmap);
}

TEST(ScreenLayoutTest, BarButtonItemsAndToolbarItemsAreDrawnInTheBar) {
    d::ToolbarItem create;
    create.placement = d::ToolbarItem::Placement::navigationBarTrailing;
    create.content = d::button([] {}, d::rectangle().fill(kBlue).frame({.width = 22, .height = 22}));
    HostedScreen shown(d::text("Accounts").toolbar({create}));
    // A reference, so the items are added to the page's own navigation item and not to a copy.
    auto& left = shown.page->navigationItem().leftBarButtonItems;
    left.push_back(std::make_shared<ui::BarButtonItem>(redSquare().withRenderingMode(ui::RenderingMode::original),
                                                       ui::BarButtonStyle::plain, [] {}));
    // The same red image without a rendering mode: it should come out in the item's tint, so green
    // can only come from the tinting.
    left.push_back(std::make_shared<ui::BarButtonItem>(redSquare(), ui::BarButtonStyle::plain, [] {}));
    left.back()->tintColor = kGreen;
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect bar = drawn.bar();
    // The bar's first 90 points are searched in two halves of 45, one for each item, which checks
    // their order as well as their colours.
    EXPECT_TRUE(drawn.picture.contains({{0, bar.minY()}, {45, kBar}}, kRed)) << "an image in its own colours first";
    EXPECT_TRUE(drawn.picture.contains({{45, bar.minY()}, {45, kBar}}, kGreen)) << "then one drawn as a template in its tint";
    EXPECT_TRUE(drawn.picture.contains({{330, bar.minY()}, {60, kBar}}, kBlue))
        << "the tree's toolbar item at the trailing end";
    // Searches the 100 points under the bar, where the screen's content would show the button if
    // it were laid out there too.
    EXPECT_FALSE(drawn.picture.contains({{0, bar.maxY()}, {390, 100}}, kBlue)) << "and not in the screen";
}

TEST(ScreenLayoutTest, ATreesSheetCoversTheWholeWindowAndASearchFieldSitsUnderTheBar) {
    // Shared with the getter and setter of the binding, so the state lives as long as the tree
    // uses it. It starts as true, so the sheet is up from the first settling without a tap.
    auto shownSheet = std::make_shared<bool>(true);
    auto search = std::make_shared<std::string>();
    d::Element tree = d::list(d::text("Recent records"))
                          .searchable(d::Binding<std::string>([search] { return *search; },
                                                              [search](std::string text) { *search = std::move(text); }),
                                      d::SearchPlacement::navigationBarDrawerAlways, "Search offline records");
    HostedScreen shown(std::move(tree));
    const Drawn drawn = render(*shown.scope.window());
    const ui::Rect prompt = drawn.rect(Kind::text, "Search offline records");
    EXPECT_GT(prompt.minY(), drawn.bar().maxY());
    // Allows 52 points under the bar for the whole search field.
    EXPECT_LT(prompt.maxY(), drawn.bar().maxY() + 52) << "the field right under the bar";
    EXPECT_GT(drawn.rect(Kind::text, "Recent records").minY(), prompt.maxY()) << "the list starts under the field";

    ui::testing::ApplicationScope scope({390, 400});
    auto narrow = ui::make<d::HostingController>(
        d::text("Menu").sheet(d::Binding<bool>([shownSheet] { return *shownSheet; }, [shownSheet](bool on) { *shownSheet = on; }),
                              {}, [] { return d::text("Settings"); }));
    auto root = ui::make<ui::ViewController>();
    scope.window()->setRootViewController(root);
    // The hosted tree fills only part of the window, the left 200 of 390 points. A sheet confined
    // to the tree's own view would therefore look different from one that covers the window.
    root->view()->addSubview(narrow->view());
    narrow->view()->setFrame({{0, 0}, {200, 400}});
    d::ScreenDriver(scope).settle();
    const Drawn sheet = render(*scope.window());
    // x = 300 lies outside the tree's 200 points.
    EXPECT_TRUE(near(sheet.picture.at(300, 380), kWhite)) << "the sheet's card spans the window, past the tree";
    // The window's middle is 195 and the tree's is 100, so 150 tells the two ways of centring
    // apart.
    EXPECT_GT(sheet.rect(Kind::text, "Settings").midX(), 150.0) << "its content centred in the window";
}

}  // namespace
}  // namespace platform::render
