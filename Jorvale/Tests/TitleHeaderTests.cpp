/*
 * Covers the card header, a coloured name pill above a title row with a spinner, as a declarative
 * component and as a view. In the declarative form the title lives in a shared observable holder
 * and the loading flag reaches the spinner through a binding, so a change to either shows after
 * the next update. The view form takes its values through a configure call, and its spinner calls
 * run at once on the main thread or in order on the main queue. The application scope supplies the
 * window and clock state that rendering needs.
 */
#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/Loading/LoadingIndicatorState.h"
#include "Jorvale/TitleHeader/MobileHomeTitleHeader.h"
#include "Jorvale/TitleHeader/MobileHomeTitleHeaderView.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace jorvale {
namespace {

namespace declarative = platform::declarative;
namespace ui = platform::ui;
using platform::dispatch::MainQueue;

// The same colour as #0176D3 in the expected dumps below, so the two must change together.
const ui::Color kPillBlue(0x01 / 255.0, 0x76 / 255.0, 0xD3 / 255.0);

// The type of the second argument picks the constructor: an optional string gets a new holder,
// while an existing holder is shared. Two models built from equal text are therefore still
// independent of each other.
TEST(TitleViewModelTest, TheTitleConstructorMakesAHolderTheOtherSharesIt) {
    TitleViewModel first("Cases", std::optional<std::string>("Open"), kPillBlue, std::nullopt);
    TitleViewModel second("Cases", std::optional<std::string>("Open"), kPillBlue, std::nullopt);
    EXPECT_NE(first.cardTitle(), second.cardTitle());
    TitleViewModel sharing("Cases", first.cardTitle(), kPillBlue, ui::Color::black());
    EXPECT_EQ(sharing.cardTitle(), first.cardTitle());

    int willChange = 0;
    auto subscription = first.cardTitle()->objectWillChange().sink([&](auto) {
        ++willChange;
        // The notice comes before the new value is stored, so a subscriber that reads the title
        // here still sees "Open". Code that needs the new value has to read it after the
        // assignment.
        EXPECT_EQ(sharing.title(), "Open");  // told before the change
    });
    first.cardTitle()->title = std::optional<std::string>("Closed");
    EXPECT_EQ(willChange, 1);
    EXPECT_EQ(sharing.title(), "Closed");
}

// A card's header whose spinner follows the card's loading state through the header's binding.
class HeaderCard final : public declarative::Component {
public:
    HeaderCard(TitleViewModel viewModel, std::shared_ptr<LoadingIndicatorState> loading, bool italics)
        : viewModel_(std::move(viewModel)), loading_(std::move(loading)), italics_(italics) {}
    declarative::Element body(declarative::BuildContext& ctx) const override {
        // Both sources are observed because they drive different parts: the flag drives the
        // spinner, and the holder decides whether there is a title row. Without the second call,
        // clearing the title would not rebuild this card.
        ctx.observe(loading_);
        ctx.observe(viewModel_.cardTitle());
        // The closures copy the shared pointer and do not capture `this`, so the binding stays
        // valid when the component that built it is gone.
        declarative::Binding<bool> shouldAnimate([loading = loading_] { return loading->isLoading.get(); },
                                                 [loading = loading_](bool value) { loading->isLoading = value; });
        return declarative::component<MobileHomeTitleHeader>(viewModel_, shouldAnimate, italics_);
    }

private:
    TitleViewModel viewModel_;
    std::shared_ptr<LoadingIndicatorState> loading_;
    bool italics_;
};

// Without a title the whole second row goes, the spinner with it, while the pill stays. A missing
// foreground colour falls back to white in the dump.
TEST(MobileHomeTitleHeaderTest, PillAlwaysTitleRowOnlyWithATitle) {
    ui::testing::ApplicationScope scope;
    struct Case {
        std::optional<std::string> title;
        std::optional<ui::Color> foreground;
        bool italics;
        std::string dump;
    };
    // Both expected dumps share these lines. Indentation is part of the format, two spaces per
    // level, so the text line that follows needs six.
    const std::string pill =
        "  ZStack fixed(hv)\n"
        "    RoundedRectangle(4) fill #0176D3\n"
        "    HStack\n";
    const Case cases[] = {
        {std::nullopt, std::nullopt, false,
         "MobileHomeTitleHeader > VStack(leading, 0)\n" + pill +
             "      Text \"Cases\" 14 semibold #FFFFFF pad(t2.5 l6 b2.5 r6) a11y(header)\n"},
        {"My open cases", ui::Color::black(), true,
         "MobileHomeTitleHeader > VStack(leading, 0)\n" + pill +
             "      Text \"Cases\" 14 semibold #000000 pad(t2.5 l6 b2.5 r6) a11y(header)\n"
             "  HStack(center, 0) pad(t16)\n"
             "    Title > Text \"My open cases\" 20 semibold italic\n"
             "    Spacer\n"
             "    ActivityIndicatorView > Representable(SpinnerRepresentable)\n"},
    };
    for (const auto& c : cases) {
        // Each case gets a new host, so no state from the earlier tree can leak into the dump.
        declarative::Host host(
            declarative::component<MobileHomeTitleHeader>(TitleViewModel("Cases", c.title, kPillBlue, c.foreground),
                                                          declarative::Binding<bool>::constant(false), c.italics));
        host.render();
        EXPECT_EQ(declarative::dump(host), c.dump);
    }
}

TEST(MobileHomeTitleHeaderTest, TheSpinnerFollowsTheLoadingFlagWrittenThroughTheBinding) {
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver(scope);
    auto loading = std::make_shared<LoadingIndicatorState>();
    TitleViewModel viewModel("Cases", std::optional<std::string>("Open"), kPillBlue, std::nullopt);
    auto screen =
        ui::make<declarative::HostingController>(declarative::component<HeaderCard>(viewModel, loading, false));
    scope.window()->setRootViewController(screen);
    driver.settle();
    // The pointer is kept through the later updates, so the checks also show that the same spinner
    // view is reused and not replaced.
    auto spinner = driver.findAll<ui::ActivityIndicatorView>().at(0);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    loading->isLoading = true;
    // The flag alone changes nothing on screen; the view catches up when the driver settles.
    driver.settle();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());

    // The header hands its binding on: a write through it lands in the card's state.
    const auto& header = screen->host().tree().children().at(0);
    // Borrowed from the current tree, so it is used before the next settle, which may rebuild the
    // component.
    auto* built = dynamic_cast<const MobileHomeTitleHeader*>(header.spec<declarative::ComponentSpec>().component.get());
    ASSERT_NE(built, nullptr);
    built->shouldAnimate.set(false);
    // Read before settling: the write reaches the card's state directly, and only the spinner
    // waits for the update.
    EXPECT_FALSE(loading->isLoading.get());
    driver.settle();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    viewModel.cardTitle()->title = std::nullopt;  // the observing card drops the title row
    driver.settle();
    EXPECT_TRUE(driver.findAll<ui::ActivityIndicatorView>().empty());
}

// Gives each test its own application state, so queued work and views do not carry over from the
// last one.
class MobileHomeTitleHeaderViewTest : public ::testing::Test {
protected:
    ui::testing::ApplicationScope scope;
};

TEST_F(MobileHomeTitleHeaderViewTest, SetUpStylesTheLayoutAndConfigureShowsTheViewModel) {
    auto header = MobileHomeTitleHeaderView::make(
        TitleViewModel("Cases", std::optional<std::string>("Open"), kPillBlue, std::nullopt));
    // The header refers to its parts through weak pointers, so each must be locked before use, and
    // the assertion stops the test if one is already gone.
    auto pill = header->nameButton.lock();
    auto title = header->titleLabel.lock();
    ASSERT_TRUE(pill && title && header->activityView.lock());
    EXPECT_EQ(header->contentView->superview(), header);
    // The pill is a button for its looks only; it takes no touches.
    EXPECT_FALSE(pill->userInteractionEnabled);
    EXPECT_EQ(pill->layer().cornerRadius(), 4);
    EXPECT_TRUE(pill->layer().masksToBounds());
    EXPECT_EQ(pill->titleLabel()->font(), ui::Font::system(14, ui::FontWeight::semibold));
    EXPECT_EQ(pill->contentEdgeInsets, (ui::EdgeInsets{2, 6, 2, 6}));
    EXPECT_EQ(pill->tintColor(), ui::Color::white());  // no foreground colour: the set-up's white stays
    EXPECT_EQ(pill->backgroundColor(), kPillBlue);
    EXPECT_EQ(pill->title(ui::ControlState::normal), "Cases");
    EXPECT_EQ(pill->accessibility().traits, ui::AccessibilityTraits::header);
    EXPECT_EQ(title->text(), "Open");
    EXPECT_EQ(title->font(), ui::Font::system(20, ui::FontWeight::semibold));
    EXPECT_EQ(title->textColor(), UIColorPalette::gray13());
    EXPECT_TRUE(header->activityView.lock()->isHidden());

    // Sets a different trait first. If configuring added to the traits, both would be present and
    // the comparison with `header` alone would fail.
    pill->accessibility().traits = ui::AccessibilityTraits::button;
    // An empty title clears the label's text, and the traits passed in turn the semibold font into
    // a bold italic one of the same size.
    header->configure(TitleViewModel("Leads", std::optional<std::string>(), kPillBlue, ui::Color::black()),
                      ui::SymbolicTraits::bold | ui::SymbolicTraits::italic);
    EXPECT_EQ(pill->tintColor(), ui::Color::black());
    EXPECT_EQ(pill->accessibility().traits, ui::AccessibilityTraits::header);  // replaces, not adds
    EXPECT_EQ(title->text(), std::nullopt);
    EXPECT_EQ(title->font(), ui::Font::system(20, ui::FontWeight::bold).italic());
    // With neither traits nor a foreground colour, the font and tint from the previous call stay.
    // A reused header therefore keeps black here and does not return to the initial white.
    header->configure(TitleViewModel("Leads", std::optional<std::string>("Mine"), kPillBlue, std::nullopt),
                      std::nullopt);
    EXPECT_EQ(title->font(), ui::Font::system(20, ui::FontWeight::bold).italic());  // no traits: unchanged
    EXPECT_EQ(pill->tintColor(), ui::Color::black());
}

TEST_F(MobileHomeTitleHeaderViewTest, SpinnerCallsFromAnotherThreadRunOnTheMainQueueInOrder) {
    auto header = MobileHomeTitleHeaderView::make(
        TitleViewModel("Cases", std::optional<std::string>("Open"), kPillBlue, std::nullopt));
    // A strong reference, so the spinner can still be inspected after the header has been
    // destroyed.
    auto spinner = header->activityView.lock();
    header->startAnimation();  // on the main thread: at once
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());

    std::weak_ptr<ui::View> weak = header;
    // `std::exchange` moves the test's only strong reference into the thread and leaves `header`
    // null. Once the thread is joined, nothing but the queued work can keep the view alive.
    std::thread([header = std::exchange(header, nullptr)] {
        header->stopAnimation();
        header->startAnimation();
        header->stopAnimation();
    }).join();
    EXPECT_FALSE(weak.expired());  // the queued work keeps the view
    // Still spinning from the call on the main thread, since none of the worker's three calls has
    // run yet.
    EXPECT_TRUE(spinner->isAnimating());
    // One queued block per call. Stop, start, stop must end with the spinner at rest; had the
    // start run last, it would still be turning.
    EXPECT_EQ(MainQueue::drain(), 3u);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());
    // The blocks release the header once they have run, so queued calls prolong its life only
    // until the drain.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace jorvale
