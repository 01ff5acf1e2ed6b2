/*
 * Checks three pieces of the empty card state: which message a state yields, how a preferred
 * content size is read out of raw bytes, and how the message view lays out and updates its label.
 * The message tests feed canned answers into logic inherited from the displayable interface and
 * compare what comes back. The view and size tests open an ApplicationScope before they make any
 * view or controller. The last test drains the main queue by hand, so it decides when a label
 * change made on another thread lands.
 */
#include "Jorvale/EmptyState/EmptyCardStateDisplayable.h"
#include "Jorvale/EmptyState/EmptyCardStateView.h"
#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/EmptyState/PreferredContentSize.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/ViewController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace jorvale {
namespace {

// Plain fields sit behind the virtual getters, so a test can combine any state with any mix of
// messages. emptyStateMessage() is left to the base, which makes the inherited choice of message
// the thing under test.
struct Content : EmptyCardStateDisplayable {
    std::optional<std::string> error, empty, type;
    EmptyCardState current = EmptyCardState::none;

    std::optional<std::string> errorMessage() const override { return error; }
    std::optional<std::string> emptyMessage() const override { return empty; }
    std::optional<std::string> unconfiguredType() const override { return type; }
    EmptyCardState state() const override { return current; }
};

// The type stays unset in the test, so "Pick a list" can come only from this override and not from
// the sentence built around a type.
struct OwnUnconfigured : Content {
    std::optional<std::string> unconfiguredMessage() const override { return "Pick a list"; }
};

// Several rows also fill in messages that belong to other states. With none, all three are set and
// the result is still nullopt. For unconfigured, the type "report" is worked into a sentence, and
// without a type there is no message, even though error and empty texts are present.
TEST(EmptyCardStateTest, EachStateShowsItsOwnMessageOnly) {
    struct Case {
        EmptyCardState state;
        std::optional<std::string> error, empty, type;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {EmptyCardState::none, "E", "M", "report", std::nullopt},
        {EmptyCardState::error, "Could not load", std::nullopt, std::nullopt, "Could not load"},
        {EmptyCardState::empty, "Could not load", std::nullopt, std::nullopt, std::nullopt},  // no fallback
        {EmptyCardState::empty, std::nullopt, "Nothing here", std::nullopt, "Nothing here"},
        {EmptyCardState::unconfigured, "E", "M", std::nullopt, std::nullopt},
        {EmptyCardState::unconfigured, std::nullopt, std::nullopt, "report",
         "No report selected yet. To add one, tap the pencil."},
    };
    for (const auto& c : cases) {
        Content content;
        content.current = c.state;
        content.error = c.error;
        content.empty = c.empty;
        content.type = c.type;
        EXPECT_EQ(content.emptyStateMessage(), c.expected) << int(c.state);
    }

    OwnUnconfigured own;
    own.current = EmptyCardState::unconfigured;
    EXPECT_EQ(own.emptyStateMessage(), "Pick a list");
}

// Fills the buffer with 0x7F, then copies in as much of width and height as fits, width first. The
// std::min keeps memcpy inside both the buffer and the array: a total of 24 copies 16 bytes and
// leaves 8 filler bytes, while 15 cuts off the last byte of the height.
platform::foundation::Data sizeBytes(double width, double height, size_t total) {
    platform::foundation::Data bytes(total, '\x7F');
    const double dimensions[2] = {width, height};
    std::memcpy(bytes.data(), dimensions, std::min(total, sizeof dimensions));
    return bytes;
}

TEST(PreferredContentSizeTest, ReadsTwoDoublesFromSixteenBytesElseZero) {
    platform::ui::testing::ApplicationScope scope;
    const std::pair<platform::foundation::Data, platform::ui::Size> cases[] = {
        {sizeBytes(375, 244.667, 16), {375, 244.667}},
        {sizeBytes(375, 244.667, 24), {375, 244.667}},  // bytes after the sixteenth ignored
        {{}, {0, 0}},
        {sizeBytes(375, 244.667, 1), {0, 0}},  // cut short: like an empty buffer
        {sizeBytes(375, 244.667, 15), {0, 0}},
    };
    for (const auto& [buffer, expected] : cases) {
        auto controller = platform::ui::make<platform::ui::ViewController>();
        // No row expects {1, 1}, so a call that left the controller untouched would fail, also in
        // the rows that expect zero.
        controller->setPreferredContentSize({1, 1});
        configurePreferredContentSize(*controller, buffer);
        EXPECT_EQ(controller->preferredContentSize(), expected) << buffer.size();
    }
    EXPECT_EQ(PreferredContentSizeConstants::mobileHomeCardDefaultHeight, 244.667);
    EXPECT_EQ(PreferredContentSizeConstants::preferredContentSizeKey, "preferredContentSize");
}

TEST(EmptyCardStateViewTest, LabelIsStyledAndPinnedInsideTheView) {
    platform::ui::testing::ApplicationScope scope;
    auto view = platform::ui::make<EmptyCardStateView>(platform::ui::Rect{{0, 0}, {375, 80}});
    const auto& label = view->label();
    EXPECT_EQ(view->frame().size, (platform::ui::Size{375, 80}));
    EXPECT_EQ(label->superview(), view);
    EXPECT_FALSE(label->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(label->numberOfLines, 0);
    EXPECT_EQ(label->font(), platform::ui::Font::system(16, platform::ui::FontWeight::regular));
    EXPECT_EQ(label->textColor(), UIColorPalette::gray9());
    // The descriptions are compared as an ordered list, so the same constraints added in another
    // order would fail too. In a view 375 wide, the side margins leave the label 375 - 16 - 16 =
    // 343.
    std::vector<std::string> constraints;
    for (const auto& constraint : view->constraints()) constraints.push_back(constraint->debugDescription());
    EXPECT_EQ(constraints, (std::vector<std::string>{"Label.top == superview.top", "Label.bottom == superview.bottom - 12",
                                                     "Label.leading == superview.leading + 16",
                                                     "Label.trailing == superview.trailing - 16"}));
}

TEST(EmptyCardStateViewTest, TextSetOffTheMainThreadArrivesWithTheMainQueue) {
    platform::ui::testing::ApplicationScope scope;
    auto view = platform::ui::make<EmptyCardStateView>();
    view->setLabelText("Nothing\nto show");
    EXPECT_EQ(view->labelText(), "Nothing\nto show");

    // join() returns once the setter has run on the other thread, so the old text seen next is due
    // to the undrained queue and not to a thread that is still on its way.
    std::thread([&view] { view->setLabelText("Could not load"); }).join();
    EXPECT_EQ(view->labelText(), "Nothing\nto show");
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(view->labelText(), "Could not load");

    // The thread gets a weak pointer, and the strong one from lock() lasts only for this
    // statement. After the join, apart from the test's own pointer, only the queued work can be
    // keeping the view alive. lock() succeeds because view is reset only further down.
    std::thread([weak = std::weak_ptr<EmptyCardStateView>(view)] { weak.lock()->setLabelText(std::nullopt); }).join();
    std::weak_ptr<EmptyCardStateView> watched = view;
    // Held separately so that the text can still be read once the view is gone.
    auto label = view->label();
    view.reset();
    EXPECT_FALSE(watched.expired());  // the queued assignment keeps the view
    // Running the queued assignment also lets go of its reference, which is the last one, so the
    // view ends here.
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(label->text(), std::nullopt);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace jorvale
