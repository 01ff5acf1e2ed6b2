/*
 * Shows toasts in a plain host view of a test application and checks what the host, the toast's
 * outlets and the accessibility log hold afterwards. The fixture puts the host in the window
 * before each test; the tests then call Toast::show and find the result again among the host's
 * subviews. Since a shown toast stays until it is dismissed, the newest one is the last in that
 * list.
 */
#include "Jorvale/Toast/Toast.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jorvale {
namespace {

namespace ui = platform::ui;
using ::testing::ElementsAre;

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override { scope.window()->addSubview(host); }

    // The toasts the host shows, oldest first.
    std::vector<std::shared_ptr<Toast>> toasts() const {
        std::vector<std::shared_ptr<Toast>> shown;
        // The cast drops subviews of other types. Subviews are listed in the order they were
        // added, so back() on the result is the newest toast.
        for (const auto& view : host->subviews()) {
            if (auto toast = std::dynamic_pointer_cast<Toast>(view)) shown.push_back(toast);
        }
        // These are strong references, so a test can still inspect a toast after it has left the
        // host.
        return shown;
    }

    // Declared before the driver, which is built from it. Members are destroyed in reverse order,
    // so the host and the driver go before the application.
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::View> host = ui::make<ui::View>(ui::Rect{{0, 0}, {390, 300}});
};

TEST_F(ToastTest, EachKindColoursTheBoxAndAnnouncesItsMessageOnce) {
    struct Case {
        ToastType type;
        ui::Color box;
    };
    const Case cases[] = {
        {ToastType::success, ui::Color(0x04 / 255.0, 0x84 / 255.0, 0x4B / 255.0, 0.95)},
        {ToastType::error, ui::Color(194 / 225.0, 0x39 / 255.0, 0x34 / 255.0, 0.95)},
        {ToastType::warning, ui::Color(0xFF / 255.0, 0xB7 / 255.0, 0x5D / 255.0, 0.95)},
        {ToastType::info, ui::Color(0x5F / 255.0, 0x71 / 255.0, 0x8F / 255.0, 0.95)},
    };
    auto& accessibility = scope.app().accessibility();
    for (const auto& c : cases) {
        // The text differs for each kind, so an announcement or label left from an earlier round
        // cannot match.
        const std::string message = "kind " + std::to_string(int(c.type));
        // The log keeps growing over the rounds, so the count is compared with its value just
        // before show.
        const auto before = accessibility.posted().size();
        Toast::show(*host, {}, {message, c.type, std::nullopt});
        ASSERT_EQ(accessibility.posted().size(), before + 1) << message;
        EXPECT_EQ(accessibility.announcements().back(), message);

        auto toast = toasts().back();
        EXPECT_EQ(toast->toastContainer.lock()->backgroundColor(), c.box) << message;
        EXPECT_EQ(toast->toastContainer.lock()->layer().cornerRadius(), 4.0);
        auto label = toast->textLabel.lock();
        EXPECT_EQ(label->text(), message);
        EXPECT_EQ(label->font(), ui::Font::system(16, ui::FontWeight::light));
        EXPECT_EQ(label->textColor(), ui::Color::white());
        EXPECT_EQ(label->numberOfLines, 0);
    }
    EXPECT_EQ(toasts().size(), 4u);  // nothing queues or replaces them
}

TEST_F(ToastTest, InsetsBecomeTheTwoVisualFormatsInDecimalForm) {
    struct Case {
        ui::EdgeInsets offset;
        std::vector<std::string> constraints;
    };
    // Insets are written top, left, bottom, right: in the first case left 16 becomes the leading
    // offset and top 20 the top offset, while bottom 0 gives a constraint with no constant. The
    // second case uses fractions, where 1e-3 must reach the format as 0.001.
    const Case cases[] = {
        {{20, 16, 0, 16},
         {"Toast.leading == superview.leading + 16", "superview.trailing == Toast.trailing + 16",
          "Toast.top == superview.top + 20", "superview.bottom == Toast.bottom"}},
        {{0.5, 7.25, 1e-3, 0},
         {"Toast.leading == superview.leading + 7.25", "superview.trailing == Toast.trailing",
          "Toast.top == superview.top + 0.5", "superview.bottom == Toast.bottom + 0.001"}},
    };
    for (const auto& c : cases) {
        Toast::show(*host, c.offset, {"Saved", ToastType::success, std::nullopt});
        auto toast = toasts().back();
        EXPECT_FALSE(toast->translatesAutoresizingMaskIntoConstraints());
        std::vector<std::string> pinned;
        // The constraints that tie the toast to its superview are held by the host; the filter
        // skips those that do not involve this toast. Their order counts in the comparison below:
        // show activates the horizontal pair before the vertical one.
        for (const auto& constraint : host->constraints()) {
            if (constraint->firstItem() == toast || constraint->secondItem() == toast) {
                pinned.push_back(constraint->debugDescription());
            }
        }
        EXPECT_THAT(pinned, ::testing::ElementsAreArray(c.constraints));
        toast->handleToastTap();
    }
}

TEST_F(ToastTest, CloseImageIsTintedWhiteAndTheCloseButtonDismissesOnlyItsToast) {
    const auto custom = ui::Image::system("xmark.circle");
    // Without a close image show leaves the button's image and tint alone; the second toast takes
    // the other branch.
    Toast::show(*host, {}, {"first", ToastType::info, std::nullopt});
    Toast::show(*host, {}, {"second", ToastType::warning, custom});
    // Holding both toasts here lets the test read the first one's superview after the tap has
    // removed it.
    auto first = toasts()[0];
    auto second = toasts()[1];

    auto plain = first->closeButton.lock();
    EXPECT_EQ(plain->image(ui::ControlState::normal)->name(), "xmark");  // the layout's own
    EXPECT_NE(plain->tintColor(), ui::Color::white());
    EXPECT_EQ(plain->accessibility().label, "BUTTON_CLOSE");  // no translation in the main bundle
    EXPECT_TRUE(second->closeButtonIcon()->isSameObject(custom));
    EXPECT_EQ(second->closeButton.lock()->tintColor(), ui::Color::white());

    driver.tap(*plain);
    EXPECT_THAT(toasts(), ElementsAre(second));
    EXPECT_EQ(first->superview(), nullptr);

    const auto replaced = ui::Image::system("checkmark");
    second->setCloseButtonIcon(replaced);
    EXPECT_TRUE(second->closeButtonIcon()->isSameObject(replaced));
}

}  // namespace
}  // namespace jorvale
