/*
 * Exercises OfflineToastView on a screen in a live window. The fixture builds the window once per
 * test; show() then makes a toast, gives it the recording owner and lays it over the screen's
 * view. Taps go in through the driver and come out as entries in the owner's list of calls, which
 * the tests compare. Toasts stay on the shared screen until a test removes them. The raw-value
 * table needs no toast and looks at the parsing of type names alone.
 */
#include "Wendrith/Classes/OfflineToastView.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendrith {
namespace {

namespace ui = platform::ui;

class RecordingToastOwner : public OfflineToastViewDelegate {
public:
    void openURL(const std::string& urlString) override { calls.push_back("openURL:" + urlString); }
    void removeToastFromView() override { calls.push_back("removeToastFromView"); }
    std::vector<std::string> calls;
};

// A window showing one screen, over which toasts are shown.
class ToastTest : public ::testing::Test {
protected:
    // Members are built in declaration order before this body runs, so the application scope
    // exists when the driver takes it and the screen is ready to become the root. The drain runs
    // work already waiting on the main queue before a test starts.
    ToastTest() {
        scope.window()->setRootViewController(screen);
        scope.window()->makeKeyAndVisible();
        platform::dispatch::MainQueue::drain();
    }

    std::shared_ptr<OfflineToastView> show(ToastType type, std::optional<std::string> url,
                                           std::optional<std::string> message) {
        auto toast = ui::make<OfflineToastView>(type, std::move(url));
        toast->delegate = owner;
        toast->show(message, *screen->view());
        return toast;
    }

    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> screen = ui::make<ui::ViewController>();
    std::shared_ptr<RecordingToastOwner> owner = std::make_shared<RecordingToastOwner>();
};

TEST_F(ToastTest, EachTypeHasItsBoxTextAndCloseColours) {
    const auto white = ui::Color::white();
    const auto dark = ui::Color::rgb255(0x18, 0x18, 0x18);
    const struct {
        ToastType type;
        // `text` is expected twice: as the label's colour and as the close button's tint.
        ui::Color box, text;
    } cases[] = {
        {ToastType::success, ui::Color::rgb255(0x2E, 0x84, 0x4A), white},
        {ToastType::error, ui::Color::rgb255(0xBA, 0x05, 0x17), white},
        {ToastType::info, ui::Color::rgb255(0x5C, 0x5C, 0x5C), white},
        {ToastType::warning, ui::Color::rgb255(0xFE, 0x93, 0x39), dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.type));
        auto toast = show(c.type, std::nullopt, "Saved");
        EXPECT_EQ(toast->contentView()->backgroundColor(), c.box);
        EXPECT_EQ(toast->textLabel()->textColor(), c.text);
        EXPECT_EQ(toast->closeButton()->tintColor(), c.text);
        EXPECT_EQ(toast->contentView()->layer().cornerRadius(), 8);
        // Removed so that the next type is shown over a bare screen.
        toast->removeFromSuperview();
    }
}

TEST_F(ToastTest, RawValuesMatchExactly) {
    // Matching is case-sensitive and trims nothing, so "Warning", "ERROR" and " info" give no
    // type, and neither does the empty text.
    const struct {
        const char* text;
        std::optional<ToastType> type;
    } cases[] = {
        {"success", ToastType::success}, {"error", ToastType::error}, {"info", ToastType::info},
        {"warning", ToastType::warning}, {"Warning", std::nullopt},    {"ERROR", std::nullopt},
        {" info", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toastTypeFromRawValue(c.text), c.type);
    }
}

TEST_F(ToastTest, SitsAtTheTopOfTheSafeAreaAndShowsTheDefaultTextWithoutAMessage) {
    auto toast = show(ToastType::info, std::nullopt, std::nullopt);
    EXPECT_EQ(toast->superview(), screen->view());
    // The last subview lies in front of its siblings, so the toast covers the screen's content.
    EXPECT_EQ(screen->view()->subviews().back(), toast);
    EXPECT_EQ(toast->textLabel()->attributedText()->string(), "Default Message");
    const auto safe = screen->view()->safeAreaInsets();
    EXPECT_EQ(toast->frame().origin.y, safe.top + 12);
    EXPECT_EQ(toast->frame().origin.x, safe.left + 12);
    // The window is 390 wide and the toast keeps 12 free on either side inside the safe area; with
    // side insets of 0 that gives 390 - 24 = 366.
    EXPECT_EQ(toast->frame().size.width, 390 - safe.left - safe.right - 24);

    // An empty message still counts as a message and is shown empty; the default text stands in
    // for an absent one.
    auto empty = show(ToastType::info, std::nullopt, "");
    EXPECT_EQ(empty->textLabel()->attributedText()->string(), "");
}

TEST_F(ToastTest, ATapReportsTheLinkOnlyWhenThereIsOneAndTheCloseButtonAsksForRemoval) {
    auto withoutLink = show(ToastType::success, std::nullopt, "No link");
    driver.tap(*withoutLink->contentView());
    EXPECT_TRUE(owner->calls.empty());
    withoutLink->removeFromSuperview();

    auto withLink = show(ToastType::success, "https://example.com/a", "Link");
    driver.tap(*withLink->contentView());
    EXPECT_EQ(owner->calls, std::vector<std::string>{"openURL:https://example.com/a"});
    EXPECT_EQ(withLink->superview(), screen->view());  // the toast stays; removing it is the owner's call

    // Cleared so that the next comparison sees the close button's call alone.
    owner->calls.clear();
    driver.tap(*withLink->closeButton());
    EXPECT_EQ(owner->calls, std::vector<std::string>{"removeToastFromView"});

    // This drops the fixture's own reference to the owner. The two taps below have no expectation
    // after them; they pass by returning normally.
    owner.reset();
    driver.tap(*withLink->closeButton());  // the owner is gone: nothing happens
    driver.tap(*withLink->contentView());
}

}  // namespace
}  // namespace wendrith
