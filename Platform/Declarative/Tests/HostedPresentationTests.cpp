/*
 * Taps through a component hosted in a window: one button opens a sheet, the button inside the
 * sheet closes it, and a callback counts dismissals. A single state flag decides whether the sheet
 * shows, and both buttons only write that flag. The counter is shared between the component and
 * the test, so the test can read it after the sheet has gone.
 */
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Declarative/State.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

// A screen whose button opens a sheet with a close button.
class SheetScreen final : public Component {
public:
    explicit SheetScreen(std::shared_ptr<int> dismissals) : dismissals_(std::move(dismissals)) {}
    Element body(BuildContext& ctx) const override {
        auto shown = ctx.state("shown", false);
        return button("Actions", [shown] { shown.set(true); })
            .accessibilityIdentifier("open_sheet")
            .sheet(shown.binding(), [dismissals = dismissals_] { ++*dismissals; }, [shown] {
                return button("Done", [shown] { shown.set(false); }).accessibilityIdentifier("sheet_done");
            });
    }

private:
    std::shared_ptr<int> dismissals_;
};

TEST(HostedPresentationTest, TheScreenDriverFindsAndClosesASheetOfAHostedTree) {
    ui::testing::ApplicationScope scope;
    ScreenDriver driver{scope};
    auto dismissals = std::make_shared<int>(0);
    scope.window()->setRootViewController(ui::make<HostingController>(component<SheetScreen>(dismissals)));
    driver.settle();

    driver.tap(driver.find("open_sheet"));
    ASSERT_EQ(driver.presentedSheets().size(), 1u);
    // The newline in the match pins the end of the line, so nothing may follow the word Sheet
    // there.
    EXPECT_THAT(driver.dump({.modifiers = false}), ::testing::HasSubstr("presents Sheet\n"));

    driver.tap(driver.find("sheet_done"));
    EXPECT_TRUE(driver.presentedSheets().empty());
    // The sheet leaves the presented list with the tap itself; the dismissal count is read only
    // after this drain.
    driver.settle();
    EXPECT_EQ(*dismissals, 1);
}

}  // namespace
}  // namespace platform::declarative::testing
