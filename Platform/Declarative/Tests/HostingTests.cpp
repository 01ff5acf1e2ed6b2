/*
 * Runs declarative trees inside view controllers and checks both layers together: appearance
 * events, dumps, taps, list scrolling, and imperative views and controllers embedded in a tree.
 * The tests put a hosting controller on the window of an ApplicationScope and let a ScreenDriver
 * settle, find and tap. What the trees do is seen through shared logs and counters that closures
 * and components hold along with the test. Several checks sit between a call and the next settle,
 * so moving a settle changes what is proved.
 */
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Representable.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::declarative {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Events = std::shared_ptr<std::vector<std::string>>;

// Both callbacks append to the caller's log, so the order of its entries is the order of the
// events.
std::shared_ptr<HostingController> loggingScreen(const Events& events) {
    return ui::make<HostingController>(
        text("Hosted").onAppear([events] { events->push_back("appear"); }).onDisappear([events] {
            events->push_back("disappear");
        }));
}

// How a hosting controller comes onto the screen and leaves it; the tree follows the controller.
TEST(HostingControllerTest, HostedTreeAppearsAndDisappearsWithItsController) {
    using Step = std::function<void(ui::Window&, const std::shared_ptr<HostingController>&)>;
    struct Case {
        const char* name;
        Step show, hide;
        // When false, the test also checks that the hide call alone logs nothing and that
        // "disappear" comes with the next settle. When true, that middle check is skipped and only
        // the final log counts.
        bool disappearsAtTheCall;
    };
    // The cast is unchecked: it relies on the loop having installed a NavigationController as the
    // window root. The window root case replaces that root, so it must not use this helper.
    auto navigationRoot = [](ui::Window& window) {
        return std::static_pointer_cast<ui::NavigationController>(window.rootViewController());
    };
    const Case cases[] = {
        {"window root", [](auto& window, const auto& screen) { window.setRootViewController(screen); },
         [](auto& window, const auto&) { window.setRootViewController(ui::make<ui::ViewController>()); }, false},
        {"pushed and popped, animated",
         [&](auto& window, const auto& screen) { navigationRoot(window)->push(screen, true); },
         [&](auto& window, const auto&) { navigationRoot(window)->pop(true); }, false},
        {"presented and dismissed, animated",
         [](auto& window, const auto& screen) { window.rootViewController()->present(screen, true); },
         [](auto&, const auto& screen) { screen->dismiss(true); }, false},
        {"embedded as a child and removed",
         [](auto& window, const auto& screen) {
             // Containment is done by hand here: the child is added first, then its view, and
             // didMove closes the sequence.
             auto parent = window.rootViewController();
             parent->addChild(screen);
             parent->view()->addSubview(screen->view());
             screen->didMove(parent.get());
         },
         [](auto&, const auto& screen) {
             // Removal announces the move to no parent before the child and its view are detached.
             // No animation is involved, hence the true flag below.
             screen->willMove(nullptr);
             screen->removeFromParent();
             screen->view()->removeFromSuperview();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scope, driver and log are new for each case, so no events or controllers carry over from
        // the case before.
        ui::testing::ApplicationScope scope;
        ScreenDriver driver(scope);
        scope.window()->setRootViewController(ui::make<ui::NavigationController>(ui::make<ui::ViewController>()));
        driver.settle();
        auto events = std::make_shared<std::vector<std::string>>();
        auto screen = loggingScreen(events);
        // Loads the view while the controller is still off screen; building the tree must not
        // count as appearing.
        screen->view();
        EXPECT_THAT(*events, IsEmpty());

        c.show(*scope.window(), screen);
        // The event is there as soon as the show call returns, even for an animated one. The same
        // check after the settle proves that the end of the transition does not log it a second
        // time.
        EXPECT_THAT(*events, ElementsAre("appear"));
        driver.settle();
        EXPECT_THAT(*events, ElementsAre("appear"));

        c.hide(*scope.window(), screen);
        if (!c.disappearsAtTheCall) {
            EXPECT_THAT(*events, ElementsAre("appear"));
        }
        // The exact list also rules out a repeated "appear" while the screen is leaving.
        driver.settle();
        EXPECT_THAT(*events, ElementsAre("appear", "disappear"));
    }
}

const ui::Color kNearBlack = ui::Color::rgb255(0x18, 0x18, 0x18);

class LayoutPage final : public Component {
public:
    Element body(BuildContext& ctx) const override {
        // The count lives in the component's state, so a tap on the button rebuilds the text: 0
        // gives "Opened 0 times", one tap gives "Opened 1 times".
        auto opened = ctx.state("opened", 0);
        return scrollView(
                   {},
                   vstack(
                       {Alignment::leading, 16},
                       text("Good morning")
                           .font(ui::Font::system(24, ui::FontWeight::bold))
                           .foregroundColor(kNearBlack),
                       divider().frame({.height = 0.5}),
                       vstack(
                           {Alignment::center, 0}, text("Opened " + std::to_string(opened.get()) + " times"),
                           button("Open", [opened] { opened.set(opened.get() + 1); }).accessibilityIdentifier("open"))
                           .background(ui::Color::white())
                           .accessibilityIdentifier("card_summary"))
                       .padding(16))
            .accessibilityIdentifier("UVMContainer");
    }
};

// Puts LayoutPage at the root of a navigation controller with an imperative bar button, so one
// screen holds elements of both layers.
class HostedPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = ui::make<HostingController>(component<LayoutPage>());
        page->setTitle("Home");
        // The action captures the fixture itself, so the button must not be tapped after the
        // fixture is gone.
        auto refresh =
            std::make_shared<ui::BarButtonItem>("Refresh", ui::BarButtonStyle::plain, [this] { ++refreshes; });
        refresh->accessibilityIdentifier = "refresh";
        page->navigationItem().setRightBarButtonItem(refresh);
        scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
        driver.settle();
    }

    // The scope is declared before the driver because the driver's initializer takes it; members
    // are built in this order and destroyed in reverse.
    ui::testing::ApplicationScope scope;
    ScreenDriver driver{scope};
    std::shared_ptr<HostingController> page;
    int refreshes = 0;
};

TEST_F(HostedPageTest, LayoutPageInANavigationControllerDumpsAsTheScreen) {
    // With modifiers off, the padding and the divider's frame are left out, while font, text
    // color, background and identifiers still show. The color made from three times 0x18 prints as
    // #181818.
    EXPECT_EQ(driver.dump({.modifiers = false}), R"(Window 390x844
  NavigationController > top: HostingController "Home"
    NavigationBar @0,47 390x44
      right: BarButtonItem [refresh] "Refresh"
    HostingView > LayoutPage > ScrollView [UVMContainer]
      VStack(leading, 16)
        Text "Good morning" 24 bold #181818
        Divider
        VStack(center, 0) [card_summary] bg #FFFFFF
          Text "Opened 0 times"
          Button [open] "Open"
)");
}

TEST_F(HostedPageTest, ScreenDriverFindsAndTapsAcrossBothLayers) {
    driver.tap(driver.find("open"));  // renders at once, without a drain
    // The text of a container is the text of its parts joined by spaces, here the counter and the
    // button's title.
    EXPECT_EQ(driver.text(driver.find("card_summary")), "Opened 1 times Open");
    driver.tap(driver.find("refresh"));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(driver.text(driver.find("refresh")), "Refresh");

    // An imperative label takes the identifier that the declarative button already has. findAll
    // returns both, but find needs a single match and throws, naming the candidates in its
    // message.
    auto label = ui::make<ui::Label>();
    label->setText("Imperative");
    label->accessibility().identifier = "open";
    page->view()->addSubview(label);
    EXPECT_EQ(driver.findAll("open").size(), 2u);
    EXPECT_THAT([&] { driver.find("open"); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("Label [open] \"Imperative\"")));
}

// A hosted list in the window builds the rows of its window; the screen driver scrolls to a row as a user
// would, and the row's tap reaches it.
TEST(HostedListTest, TheScreenDriverScrollsAHostedListToTheRowItLooksFor) {
    ui::testing::ApplicationScope scope;
    ScreenDriver driver{scope};
    auto tapped = std::make_shared<std::vector<size_t>>();
    // The index is captured by value, so a row's tap reports its own index however late the row is
    // built.
    auto screen = ui::make<HostingController>(list(lazyForEachIndex(500, [tapped](size_t index) {
        return button("Row " + std::to_string(index), [tapped, index] { tapped->push_back(index); })
            .accessibilityIdentifier("row-" + std::to_string(index));
    })));
    scope.window()->setRootViewController(screen);
    driver.settle();
    EXPECT_THAT(driver.dump(), ::testing::HasSubstr("List rows 0-39 of 500 built"));
    // findAll looks only at what is built, whereas the find below scrolls until the row exists.
    EXPECT_TRUE(driver.findAll("row-420").empty()) << "not built before the driver looks for it";
    driver.tap(driver.find("row-420"));
    EXPECT_THAT(*tapped, ElementsAre(420u));
    // Scrolling to row 420 drops the first rows again, so the list does not keep everything it has
    // passed.
    EXPECT_THAT(driver.dump(), ::testing::Not(::testing::HasSubstr("row-0]")));
    // Rows run from 0 to 499, so 500 is the first index past the end and find gives up with an
    // exception.
    EXPECT_THROW(driver.find("row-500"), std::runtime_error);
}

// Shared by pointer because a new representable is made on each build that shows the badge; counts
// kept inside one would be lost with it.
struct RepresentableCounts {
    int made = 0, updated = 0, dismantled = 0;
};

// A label made by a representable; each build makes a new representable value with the current text.
class BadgeRepresentable final : public ViewRepresentable {
public:
    BadgeRepresentable(std::shared_ptr<RepresentableCounts> counts, std::string text)
        : counts_(std::move(counts)), text_(std::move(text)) {}

    // Sets the text as well, because a newly made view gets no updateView call for the same build.
    std::shared_ptr<ui::View> makeView(RepresentableContext&) override {
        ++counts_->made;
        auto label = ui::make<ui::Label>();
        label->accessibility().identifier = "badge";
        label->setText(text_);
        return label;
    }
    void updateView(ui::View& view, RepresentableContext&) override {
        ++counts_->updated;
        // The cast holds only as long as makeView returns a Label; change both together.
        static_cast<ui::Label&>(view).setText(text_);
    }
    void dismantleView(ui::View&) override { ++counts_->dismantled; }

private:
    std::shared_ptr<RepresentableCounts> counts_;
    std::string text_;
};

class BadgeScreen final : public Component {
public:
    explicit BadgeScreen(std::shared_ptr<RepresentableCounts> counts) : counts_(std::move(counts)) {}
    Element body(BuildContext& ctx) const override {
        auto count = ctx.state("count", 0);
        auto shown = ctx.state("shown", true);
        // The empty branch takes the badge out of the tree, which dismantles its view. The count
        // is state of the screen, not of the badge, so it survives while the badge is hidden.
        Element badge =
            shown.get()
                ? representable(std::make_shared<BadgeRepresentable>(counts_, "Count " + std::to_string(count.get())))
                      .frame({.width = 60, .height = 20})
                : empty();
        return vstack({}, button("Bump", [count] { count.set(count.get() + 1); }).accessibilityIdentifier("bump"),
                      button("Toggle", [shown] { shown.set(!shown.get()); }).accessibilityIdentifier("toggle"),
                      std::move(badge));
    }

private:
    std::shared_ptr<RepresentableCounts> counts_;
};

TEST(RepresentableTest, ViewIsMadeOncePerIdentityUpdatedOnRebuildAndDismantledWhenItLeaves) {
    ui::testing::ApplicationScope scope;
    ScreenDriver driver(scope);
    auto counts = std::make_shared<RepresentableCounts>();
    auto screen = ui::make<HostingController>(component<BadgeScreen>(counts));
    scope.window()->setRootViewController(screen);
    driver.settle();

    auto badge = std::get<std::shared_ptr<ui::View>>(driver.find("badge"));
    // The view sits directly in the hosting view, with no wrapper between them, at the size the
    // frame modifier gives.
    EXPECT_EQ(badge->superview(), screen->view());
    EXPECT_EQ(badge->frame(), (ui::Rect{{0, 0}, {60, 20}}));
    EXPECT_EQ(driver.text(badge), "Count 0");

    driver.tap(driver.find("bump"));
    // The same pointer comes back, so the rebuild updated the existing label instead of making
    // another.
    EXPECT_EQ(std::get<std::shared_ptr<ui::View>>(driver.find("badge")), badge);
    EXPECT_EQ(driver.text(badge), "Count 1");

    driver.tap(driver.find("toggle"));
    // The test's own pointer keeps the old label alive, so its missing superview can still be
    // checked.
    EXPECT_EQ(badge->superview(), nullptr);
    EXPECT_TRUE(driver.findAll("badge").empty());
    driver.tap(driver.find("toggle"));
    EXPECT_EQ(driver.findAll("badge").size(), 1u);

    // Made on the first mount and again on the second toggle, updated by the bump alone,
    // dismantled by the first toggle: 2, 1 and 1. The second label starts at "Count 1" because
    // makeView reads the kept count.
    EXPECT_EQ(counts->made, 2);
    EXPECT_EQ(counts->updated, 1);
    EXPECT_EQ(counts->dismantled, 1);
    EXPECT_EQ(driver.dump({.modifiers = false}), R"(Window 390x844
  HostingController > BadgeScreen > VStack
    Button [bump] "Bump"
    Button [toggle] "Toggle"
    Representable(BadgeRepresentable)
    Label [badge] "Count 1" @0,0 60x20
)");
}

// A controller whose appearance the log records.
class AppearanceLoggingController final : public ui::ViewController {
public:
    explicit AppearanceLoggingController(Events events) : events_(std::move(events)) {}
    // There is no override for viewWillDisappear, so the expected logs go straight from didAppear
    // to didDisappear.
    void viewWillAppear(bool) override { events_->emplace_back("child willAppear"); }
    void viewDidAppear(bool) override { events_->emplace_back("child didAppear"); }
    void viewDidDisappear(bool) override { events_->emplace_back("child didDisappear"); }

private:
    Events events_;
};

class ChildRepresentable final : public ViewControllerRepresentable {
public:
    explicit ChildRepresentable(Events events) : events_(std::move(events)) {}
    std::shared_ptr<ui::ViewController> makeViewController(RepresentableContext& ctx) override {
        // Records whether the context already names a hosting controller at the moment the child
        // is made.
        events_->push_back(ctx.hostingController ? "made under a hosting controller" : "made alone");
        return ui::make<AppearanceLoggingController>(events_);
    }

private:
    Events events_;
};

TEST(RepresentableTest, ControllerBecomesAChildAndAppearsWithTheHostingController) {
    ui::testing::ApplicationScope scope;
    ScreenDriver driver(scope);
    auto navigation = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    scope.window()->setRootViewController(navigation);
    driver.settle();
    auto events = std::make_shared<std::vector<std::string>>();
    auto screen = ui::make<HostingController>(representable(std::make_shared<ChildRepresentable>(events)));

    navigation->push(screen, false);
    // Stops the test here if there is no child, since front() on an empty list would be undefined.
    ASSERT_EQ(screen->children().size(), 1u);
    EXPECT_EQ(screen->children().front()->view()->superview(), screen->view());
    // The push makes the child and sends willAppear before it returns; didAppear arrives only with
    // the settle, which therefore has to come before the pop.
    EXPECT_THAT(*events, ElementsAre("made under a hosting controller", "child willAppear"));
    driver.settle();
    navigation->pop(false);
    driver.settle();
    EXPECT_THAT(*events, ElementsAre("made under a hosting controller", "child willAppear", "child didAppear",
                                     "child didDisappear"));
}

}  // namespace
}  // namespace platform::declarative
