/*
 * Checks the home card: its body, the header stacked above it, the edit mode variants, and the
 * hosting of a child inside a view controller. Most card tests use a kit whose header double turns
 * its inputs into text, so rendered trees can be compared as strings. A test or a tapped button
 * writes a published value, settle() lets the host render again, and the driver then looks for the
 * new text. Title and loading flag sit behind shared pointers, so test, header and card work on
 * the same objects. The last test runs the card with its default kit instead.
 */
#include "Jorvale/HomeCard/CardBody.h"
#include "Jorvale/HomeCard/MobileHomeCard.h"
#include "Jorvale/HomeCard/MobileHomeCardEditMode.h"
#include "Jorvale/HomeCard/MobileHomeCardEditModeView.h"
#include "Jorvale/HomeCard/UIHostingViewControllerConfigurable.h"
#include "Jorvale/Stencil/MobileHomeStencilImageCardBody.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Reactive/Published.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jorvale {
namespace {

namespace declarative = platform::declarative;
namespace reactive = platform::reactive;
namespace ui = platform::ui;

// A stand-in for the title header kit: a title holder, a view model sharing it, a loading flag, and a
// header that shows the title as it reads it and can toggle its spinner binding.
struct TitleHolder : reactive::ObservableObject {
    // Bound to *this, so a write to the title is announced through the holder. It starts as
    // nullopt, which the header double shows as "-".
    reactive::Published<std::optional<std::string>> title{*this, std::nullopt};
};

struct LoadingFlag : reactive::ObservableObject {
    reactive::Published<bool> isLoading{*this, false};
};

// A copy of the model has its own name but shares the title holder, so a title set after the card
// was built still reaches the copy inside the header.
struct HeaderModel {
    std::string name;
    std::shared_ptr<TitleHolder> cardTitle;
};

// Each input ends up as visible text in a fixed order: name, title, slant, button. The expected
// dumps below spell out that order, so a change here means changing them as well.
class HeaderDouble final : public declarative::Component {
public:
    HeaderDouble(HeaderModel viewModel, declarative::Binding<bool> shouldAnimate, bool italics)
        : viewModel_(std::move(viewModel)), shouldAnimate_(std::move(shouldAnimate)), italics_(italics) {}

    // The context is left unnamed because the double observes nothing through it; title and flag
    // are plain reads made at each build. Rendering again after a change is therefore left to the
    // card around it, which the title and loading tests rely on.
    declarative::Element body(declarative::BuildContext&) const override {
        const auto title = viewModel_.cardTitle->title.get();
        // The button's action holds its own copy of the binding, so it does not point back into
        // this component. It reads the flag when tapped, not when built, and so inverts the
        // current value.
        return declarative::vstack({}, declarative::text(viewModel_.name), declarative::text(title.value_or("-")),
                                   declarative::text(italics_ ? "italic" : "upright"),
                                   declarative::button(shouldAnimate_.get() ? "spinning" : "still",
                                                       [binding = shouldAnimate_] { binding.set(!binding.get()); }));
    }

private:
    HeaderModel viewModel_;
    declarative::Binding<bool> shouldAnimate_;
    bool italics_;
};

// Keeps one entry per configure call, in order, so an empty list shows that the header was never
// configured.
struct HeaderViewDouble : ui::View {
    std::vector<std::pair<std::string, std::optional<int>>> configured;
};

// Supplies the types and static functions the card templates are instantiated with. Traits is a
// plain int here, so a test can pass a number such as 3 and find it again in the header's log.
struct HeaderKit {
    using ViewModel = jorvale::HeaderModel;
    using LoadingState = LoadingFlag;
    using HeaderView = jorvale::HeaderViewDouble;
    using Traits = int;

    static declarative::Element header(const HeaderModel& viewModel, declarative::Binding<bool> shouldAnimate,
                                       bool italics) {
        return declarative::component<HeaderDouble>(viewModel, std::move(shouldAnimate), italics);
    }
    // Returned as the base type, so code that watches the title needs to know only that it is
    // observable.
    static std::shared_ptr<reactive::ObservableObject> cardTitle(const HeaderModel& viewModel) {
        return viewModel.cardTitle;
    }
    static bool isLoading(const LoadingFlag& loading) { return loading.isLoading.get(); }
    // Assigns through the published value, so whoever observes the flag hears of the change.
    static void setLoading(LoadingFlag& loading, bool value) { loading.isLoading = value; }
    // Stores the optional as it came, which keeps "no traits given" apart from a real value such
    // as 0.
    static void configure(HeaderViewDouble& view, const HeaderModel& viewModel, std::optional<int> traits) {
        view.configured.emplace_back(viewModel.name, traits);
    }
};

// The normal body is the fixed word "cases". Finding that word, or not finding it, tells a test
// whether the card took its normal branch or the message branch.
struct CaseContent : CardBodyDisplayable {
    std::optional<std::string> error, empty, type;
    EmptyCardState current = EmptyCardState::none;
    bool hasFooter = false;

    std::optional<std::string> errorMessage() const override { return error; }
    std::optional<std::string> emptyMessage() const override { return empty; }
    std::optional<std::string> unconfiguredType() const override { return type; }
    EmptyCardState state() const override { return current; }
    declarative::Element normalBody() const override { return declarative::text("cases"); }
    std::optional<declarative::Element> footer() const override {
        // The explicit std::optional gives both arms of the conditional a common type, to which
        // nullopt can convert.
        return hasFooter ? std::optional(declarative::text("footer")) : std::nullopt;
    }
};

using Card = MobileHomeCard<CaseContent, HeaderKit>;

// googletest builds a new fixture for each test, so a title or flag changed in one test does not
// carry over to the next. Hosts and drivers are locals of the test bodies and are destroyed before
// these members, whose objects they read.
class HomeCardTest : public ::testing::Test {
protected:
    HeaderModel viewModel{"Cases", std::make_shared<TitleHolder>()};
    std::shared_ptr<LoadingFlag> loading = std::make_shared<LoadingFlag>();
    ui::testing::ApplicationScope scope;
};

// The footer belongs to the message branch: in the first row it is available, yet only "cases" is
// shown. In the empty state a missing message leaves the footer alone, or nothing at all if there
// is no footer either, and an error text is not used as a substitute.
TEST_F(HomeCardTest, BodyShowsTheNormalBodyOrTheMessageOfItsState) {
    struct Case {
        EmptyCardState state;
        std::optional<std::string> error, empty, type;
        bool footer;
        std::string shown;
    };
    const Case cases[] = {
        {EmptyCardState::none, "E", "M", "report", true, "cases"},
        {EmptyCardState::error, "Could not load", std::nullopt, std::nullopt, false, "Could not load"},
        {EmptyCardState::empty, "Could not load", std::nullopt, std::nullopt, false, ""},
        {EmptyCardState::empty, std::nullopt, std::nullopt, std::nullopt, true, "footer"},
        {EmptyCardState::empty, std::nullopt, "No cases", std::nullopt, true, "No cases footer"},
        {EmptyCardState::unconfigured, std::nullopt, std::nullopt, "report", false,
         "No report selected yet. To add one, tap the pencil."},
    };
    for (const auto& c : cases) {
        CaseContent content;
        content.current = c.state;
        content.error = c.error;
        content.empty = c.empty;
        content.type = c.type;
        content.hasFooter = c.footer;
        declarative::Host host(declarative::component<CardBody<CaseContent>>(content));
        host.render();
        // Reads the text of the whole tree from the root, with pieces joined by a space as in "No
        // cases footer". An exact match therefore also rules out extra text: a footer slipping
        // into the first row would give "cases footer".
        EXPECT_EQ(declarative::Driver(host, scope.clock()).text(declarative::Driver(host, scope.clock()).root()),
                  c.shown)
            << int(c.state);
    }
}

// The dump pins down structure, order and spacing together. The message has size 16 with insets of
// 16, 12 and 16, the same numbers the label in EmptyCardStateView is tested for, so the two ways
// of showing a message stay alike.
TEST_F(HomeCardTest, CardStacksTheHeaderAboveTheMessageAtItsIdealHeight) {
    CaseContent content;
    content.current = EmptyCardState::error;
    content.error = "Could not load";
    content.hasFooter = true;
    // Set before the first render, so the title is there at once and no settle() is needed.
    viewModel.cardTitle->title = "Open cases";
    declarative::Host host(declarative::component<Card>(content, viewModel, loading));
    host.render();
    EXPECT_EQ(declarative::dump(host),
              "MobileHomeCard > VStack(leading, 0) fixed(v)\n"
              "  HeaderDouble pad(16) > VStack\n"
              "    Text \"Cases\"\n"
              "    Text \"Open cases\"\n"
              "    Text \"upright\"\n"
              "    Button \"still\"\n"
              "  CardBody > VStack(leading, 0) frame(minW0, maxW inf, leading)\n"
              "    Text \"Could not load\" 16 #706E6B pad(l16 b12 r16)\n"
              "    Text \"footer\"\n");
}

TEST_F(HomeCardTest, HeaderWritesTheLoadingFlagThroughItsBindingAndTheCardFollowsTheFlag) {
    declarative::Host host(declarative::component<Card>(CaseContent{}, viewModel, loading));
    declarative::Driver driver(host, scope.clock());
    host.render();

    // The flag starts as false, so the tap writes true through the binding. The shared flag has
    // changed as soon as the tap returns, while the button text follows only after settle().
    driver.tap(driver.findText("still"));
    EXPECT_TRUE(loading->isLoading.get());
    driver.settle();
    // findText throws when the text is absent, so not throwing is the check that it is there.
    EXPECT_NO_THROW(driver.findText("spinning"));

    loading->isLoading = false;  // the host stops loading
    driver.settle();
    EXPECT_NO_THROW(driver.findText("still"));
}

// Covers two ways to a new render: a published title makes the host build the card again by
// itself, while changed content has to be handed over as a new root.
TEST_F(HomeCardTest, TitleChangeAndStateChangeRenderTheCardAgain) {
    CaseContent content;
    declarative::Host host(declarative::component<Card>(content, viewModel, loading));
    declarative::Driver driver(host, scope.clock());
    host.render();
    // The path taken here identifies the card in the host, and the body counts before and after
    // the title change are looked up with it.
    const auto card = driver.findComponents<Card>().at(0);
    EXPECT_EQ(host.bodyCount(card.path()), 1);

    viewModel.cardTitle->title = "Open cases";
    driver.settle();
    // Exactly one more build for one write: a second notification that led to another render would
    // make this 3.
    EXPECT_EQ(host.bodyCount(card.path()), 2);
    EXPECT_NO_THROW(driver.findText("Open cases"));

    content.current = EmptyCardState::error;
    content.error = "Could not load";
    // The fields of content are plain values that publish nothing, so changing them does not wake
    // the host. The new root and the explicit render() carry the change in.
    host.setRoot(declarative::component<Card>(content, viewModel, loading));
    host.render();
    EXPECT_NO_THROW(driver.findText("Could not load"));
    EXPECT_THROW(driver.findText("cases"), std::logic_error);
}

TEST_F(HomeCardTest, StencilBodyMakesALoadingPlaceholderCard) {
    using StencilCard = MobileHomeCard<MobileHomeStencilImageCardBody, HeaderKit>;
    declarative::Host host(declarative::component<StencilCard>(MobileHomeStencilImageCardBody(), viewModel, loading));
    declarative::Driver driver(host, scope.clock());
    host.render();
    EXPECT_EQ(driver.findComponents<MobileHomeStencilImage>().size(), 1u);

    // Put into the same host, so the error message has to take the place of the placeholder image
    // and not merely appear next to it.
    MobileHomeStencilImageCardBody failed;
    failed.setState(EmptyCardState::error);
    failed.setErrorMessage("Could not load");
    host.setRoot(declarative::component<StencilCard>(failed, viewModel, loading));
    host.render();
    EXPECT_TRUE(driver.findComponents<MobileHomeStencilImage>().empty());
    EXPECT_NO_THROW(driver.findText("Could not load"));
}

// The call passes no loading flag, only the view model and true for the italics. No title was set,
// hence the "-" in the dump, and no CardBody appears below the header.
TEST_F(HomeCardTest, EditModeShowsOnlyTheHeaderWithItsItalicsAndAConstantSpinner) {
    declarative::Host host(declarative::component<MobileHomeCardEditMode<HeaderKit>>(viewModel, true));
    declarative::Driver driver(host, scope.clock());
    host.render();
    EXPECT_EQ(declarative::dump(host),
              "MobileHomeCardEditMode > VStack(leading, 0) pad(l16 r16)\n"
              "  HeaderDouble pad(t16) > VStack\n"
              "    Text \"Cases\"\n"
              "    Text \"-\"\n"
              "    Text \"italic\"\n"
              "    Button \"still\"\n");
    driver.tap(driver.findText("still"));
    EXPECT_NO_THROW(driver.findText("still"));
}

TEST_F(HomeCardTest, EditModeViewLoadsItsLayoutAndConfiguresTheHeaderOnlyWithAViewModel) {
    using EditView = MobileHomeCardEditModeView<HeaderKit>;
    auto plain = ui::make<EditView>();
    // An assertion that stops the test, because the lines below dereference both pointers.
    ASSERT_TRUE(plain->contentView && plain->titleHeaderView());
    EXPECT_EQ(plain->contentView->superview(), plain);
    EXPECT_EQ(plain->titleHeaderView()->superview(), plain->contentView);
    EXPECT_EQ(uint8_t(plain->contentView->autoresizingMask()), 18);
    EXPECT_EQ(plain->cardTitleLabelSize, 20);
    EXPECT_TRUE(plain->titleHeaderView()->configured.empty());

    // Traits alone are not enough: without a view model the call must leave the header untouched,
    // so the log stays empty until the next call.
    plain->configure(std::nullopt, 3);
    EXPECT_TRUE(plain->titleHeaderView()->configured.empty());
    plain->configure(viewModel, 3);
    EXPECT_EQ(plain->titleHeaderView()->configured, (std::vector<std::pair<std::string, std::optional<int>>>{{"Cases", 3}}));

    // Given a view model at construction, the view configures its header by itself, once and
    // without traits, which is why the entry holds nullopt and not a number.
    auto configured = ui::make<EditView>(viewModel);
    EXPECT_EQ(configured->titleHeaderView()->configured,
              (std::vector<std::pair<std::string, std::optional<int>>>{{"Cases", std::nullopt}}));
}

// A card's controller that records how a hosted child moves.
class Container : public ui::ViewController, public UIHostingViewControllerConfigurable {};

// Writes its log entry before calling the base, so each entry shows where the view was when the
// move was announced. The log is held by reference and has to outlive the host.
class RecordingHost : public declarative::HostingController {
public:
    explicit RecordingHost(std::vector<std::string>& log)
        : HostingController(declarative::text("card")), log_(log) {}
    void willMove(ui::ViewController* toParent) override {
        log_.push_back(std::string("willMove ") + (toParent ? "parent" : "none") + inSuperview());
        HostingController::willMove(toParent);
    }
    void didMove(ui::ViewController* toParent) override {
        log_.push_back(std::string("didMove ") + (toParent ? "parent" : "none") + inSuperview());
        HostingController::didMove(toParent);
    }

private:
    // Asks isViewLoaded() first because in UIKit-style controllers reading the view loads it, and
    // logging must not change what it records.
    std::string inSuperview() { return isViewLoaded() && view()->superview() ? " shown" : " apart"; }
    std::vector<std::string>& log_;
};

TEST_F(HomeCardTest, HostingChildIsPinnedByItsPhysicalEdgesAndRemovedInOrder) {
    auto container = ui::make<Container>();
    // A null child must be accepted by both calls and leave neither a child controller nor a
    // subview behind.
    container->setupAndShowHostingViewController(nullptr);
    container->removeAndHideHostingViewController(nullptr);
    EXPECT_TRUE(container->children().empty());
    EXPECT_TRUE(container->view()->subviews().empty());

    std::vector<std::string> log;
    auto child = ui::make<RecordingHost>(log);
    container->setupAndShowHostingViewController(child);
    // The child is told of its parent while its view is still apart, and told that the move is
    // done only after the view is in place.
    EXPECT_EQ(log, (std::vector<std::string>{"willMove parent apart", "didMove parent shown"}));
    EXPECT_EQ(child->parent(), container);
    EXPECT_FALSE(child->view()->translatesAutoresizingMaskIntoConstraints());
    std::vector<std::string> pins;
    for (const auto& constraint : container->view()->constraints()) pins.push_back(constraint->debugDescription());
    // Left and right are physical edges, so unlike leading and trailing they do not swap in a
    // right-to-left layout.
    EXPECT_EQ(pins, (std::vector<std::string>{"HostingView.top == superview.top", "HostingView.left == superview.left",
                                              "HostingView.right == superview.right",
                                              "HostingView.bottom == superview.bottom"}));

    log.clear();
    container->removeAndHideHostingViewController(child);
    // Removal mirrors the setup: the view is still shown at willMove and already out of the
    // container at didMove.
    EXPECT_EQ(log, (std::vector<std::string>{"willMove none shown", "didMove none apart"}));
    EXPECT_FALSE(child->parent());
    EXPECT_TRUE(container->view()->subviews().empty());
    EXPECT_TRUE(container->view()->constraints().empty());
}

// The default kit: the kit's own header over a shared card title and loading state.
TEST_F(HomeCardTest, StandardKitCardShowsTheTitleHeaderAndFollowsItsTitleAndLoadingState) {
    auto title = std::make_shared<CardTitle>("Cases");
    auto state = std::make_shared<LoadingIndicatorState>();
    TitleViewModel model("Service", title, ui::Color::system(ui::SystemColor::blue), std::nullopt);
    declarative::Host host(declarative::component<MobileHomeCard<CaseContent>>(CaseContent{}, model, state));
    declarative::Driver driver(host, scope.clock());
    host.render();
    const auto card = driver.findComponents<MobileHomeCard<CaseContent>>().at(0);
    EXPECT_NO_THROW(driver.findText("Service"));
    EXPECT_NO_THROW(driver.findText("Cases"));

    title->title = "Open cases";
    driver.settle();
    EXPECT_NO_THROW(driver.findText("Open cases"));
    // Counted after the title change has settled, so only builds that follow the loading change
    // can raise it. The check below asks for at least one more build and leaves the exact number
    // open.
    const int renders = host.bodyCount(card.path());

    state->isLoading = true;
    driver.settle();
    EXPECT_GT(host.bodyCount(card.path()), renders);
}

}  // namespace
}  // namespace jorvale
