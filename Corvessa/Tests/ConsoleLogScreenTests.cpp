// The console's log screen: rows and their look, the filter bar, the count bar, copy and erase.
#include "Corvessa/Console/Views/ConsoleLogsToolbar.h"
#include "Corvessa/Console/Views/ConsoleLogsView.h"
#include "Corvessa/Console/Views/LogRowView.h"
#include "Corvessa/Tests/ConsoleScreenTestSupport.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Pasteboard.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using S = Logger::Subsystem;
using C = Logger::Category;

// The text is built from up to three parts, each a sign and its number, joined by two spaces, and
// a part whose count is zero is dropped together with its sign. So 12 logs, 3 warnings and 0
// errors give two parts, and three zeros give an empty string.
TEST(ConsoleLogsToolbarTest, TheCountTextNamesOnlyTheCountsAboveZero) {
    const struct {
        int logs, warnings, errors;
        std::string text;
    } cases[] = {
        {12, 3, 0,
         "\U0001FAB5"
         "12  \u26A0\uFE0F"
         "3"},
        {5, 0, 2,
         "\U0001FAB5"
         "5  \U0001F4A5"
         "2"},
        {0, 0, 0, ""},
        {1, 1, 1,
         "\U0001FAB5"
         "1  \u26A0\uFE0F"
         "1  \U0001F4A5"
         "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(warningErrorString(c.logs, c.warnings, c.errors), c.text)
            << c.logs << " " << c.warnings << " " << c.errors;
    }
}

class ConsoleLogScreenTest : public testing::ConsoleScreenTest {
protected:
    // The loggers have to exist before log() and showLogs(), which both use logLogger() without
    // checking it. The base class destroys them again in TearDown.
    void SetUp() override { ConsoleCapture::setupDebugConsoleLoggers(); }

    void log(std::vector<ConsoleLog> logs) {
        for (auto& entry : logs) ConsoleCapture::logLogger()->log(std::move(entry));
    }
    // Builds a fresh view and view model on each call. show() alone settles the screen without
    // waiting for the logger's queue, so settleLoads() follows and the rows are in place when this
    // returns.
    void showLogs() {
        show(d::navigationStack(
            d::component<ConsoleLogsView>(std::make_shared<ConsoleLogsViewModel>(ConsoleCapture::logLogger()))));
        settleLoads();
    }
    // The messages of the rows, in order.
    std::vector<std::string> rows() {
        // Each string is the whole text of a row, with its tags as well as its message, which is
        // why the tests search it with find() and don't compare it outright.
        auto driver = ui();
        std::vector<std::string> messages;
        for (const auto& row : driver.findComponents<LogRowView>()) messages.push_back(driver.text(row));
        return messages;
    }
    // Reads the counts back out of the toolbar's joined text: whatever stands before the "Reverse
    // order" label, less the one separating character. If the label is found at 8, the count text
    // is the first 7 characters. A label at 0 means that no counts are drawn, and that case is
    // caught first because reverse - 1 would wrap round.
    std::optional<std::string> countText() {
        auto driver = ui();
        const auto bar = driver.findComponents<ConsoleLogsToolbar>().at(0);
        const auto text = driver.text(bar);
        const auto reverse = text.find("Reverse order");
        return reverse == 0 ? std::nullopt : std::optional(text.substr(0, reverse - 1));
    }
};

TEST_F(ConsoleLogScreenTest, FiltersReverseAndCopyWorkOnTheShownRowsWithOneHighlightedButton) {
    // One info, one warning and two errors, so the count bar has to read 4, 1 and 2. The two
    // errors are kept apart so that filtering has to skip a row between them.
    log({ConsoleLog("boot", LogLevel::info, S::bootstrap, C::unspecified),
         ConsoleLog("bad", LogLevel::error, S::module, C::cache),
         ConsoleLog("slow", LogLevel::warning, S::worker, C::performance),
         ConsoleLog("worse", LogLevel::error, S::binary, C::download)});
    showLogs();
    // A copy of the records in stored order. The copy checks below index into it: 1 is "bad", 2 is
    // "slow" and 3 is "worse".
    const auto all = ConsoleCapture::logLogger()->values();
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(countText(),
              "\U0001FAB5"
              "4  \u26A0\uFE0F"
              "1  \U0001F4A5"
              "2");
    EXPECT_EQ(ui().navigationTitle(), "Logs");

    ui().tap(ui().findText("Error"));
    auto driver = ui();
    // Exactly one button may be highlighted, so every label is checked: white for the chosen one
    // and black for the rest, including "All", which was not tapped.
    for (const char* name :
         {"All", "Warning", "Error", "Performance", "Bootstrap", "Module", "Binary", "Worker", "MHC"}) {
        EXPECT_EQ(driver.style(driver.findText(name)).foreground,
                  std::string(name) == "Error" ? ui::Color::white() : ui::Color::black())
            << name;
    }
    // Reads the animation of the filter tap, so it has to stay ahead of the next tap.
    EXPECT_EQ(controller->host().lastAnimation(), d::AnimationSpec::spring(0.5, 1, 0).atSpeed(1.5));
    // This must be an ASSERT, since the lines after it index into the rows.
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_NE(rows()[0].find("bad"), std::string::npos);

    // Reversal works on the filtered rows, not the whole log: "bad", "worse" becomes "worse",
    // "bad", and the toolbar's copy follows that order with a line break after each record.
    ui().tap(ui().findText("Reverse order"));
    EXPECT_NE(rows()[0].find("worse"), std::string::npos);
    ui().tapToolbarItem("copy");
    EXPECT_EQ(ui::Application::shared().pasteboard().string(),
              all[3].description() + "\n" + all[1].description() + "\n");

    ui().tap(ui().findText("All"));
    EXPECT_NE(rows()[0].find("boot"), std::string::npos) << "any filter starts again from the stored order";
    EXPECT_EQ(countText(),
              "\U0001FAB5"
              "4  \u26A0\uFE0F"
              "1  \U0001F4A5"
              "2")
        << "counts describe the snapshot";

    // With "All" back in stored order, row 2 is "slow". The menu is looked up on the row
    // component's first child. Copying one row gives its description without the line break that
    // the toolbar's copy adds.
    auto row = ui().findComponents<LogRowView>().at(2).children().at(0);
    EXPECT_EQ(ui().contextMenu(row), std::vector<std::string>{"Copy"});
    ui().chooseFromContextMenu(row, "Copy");
    EXPECT_EQ(ui::Application::shared().pasteboard().string(), all[2].description());
}

TEST_F(ConsoleLogScreenTest, RowsShowTheLevelSignColourAndTags) {
    log({ConsoleLog("plain", LogLevel::info, S::unspecified, C::unspecified),
         ConsoleLog("careful", LogLevel::warning, S::mhc, C::js)});
    showLogs();
    auto driver = ui();
    // The lookup by "plain" alone works because an info row puts no sign before its message, while
    // the warning below is found only with its sign in front.
    const auto info = driver.findText("plain");
    EXPECT_EQ(driver.style(info).foreground, ui::Color::system(ui::SystemColor::label));
    const auto warning = driver.findText("\u26A0\uFE0F careful");
    EXPECT_EQ(driver.style(warning).foreground, ui::Color::rgb255(247, 133, 35));
    // No line limit, so a long message is not cut short.
    EXPECT_EQ(driver.style(warning).lineLimit, std::nullopt);
    const auto rows = driver.findComponents<LogRowView>();
    EXPECT_NE(driver.text(rows[0]).find("INFO"), std::string::npos);
    // The row names unspecified tags in full, unlike the record's description(), which leaves them
    // out.
    EXPECT_NE(driver.text(rows[0]).find("UNSPECIFIED UNSPECIFIED"), std::string::npos);
    EXPECT_NE(driver.text(rows[1]).find("WARNING"), std::string::npos);
    EXPECT_NE(driver.text(rows[1]).find("MHC JS"), std::string::npos);
}

TEST_F(ConsoleLogScreenTest, TrashEmptiesAtOnceAndNoLoadBringsTheRecordsBack) {
    log({ConsoleLog("erased", LogLevel::warning, S::bootstrap, C::unspecified)});
    // Built by hand because showLogs() would also let the load finish, and this test needs it
    // still waiting when the trash is tapped.
    show(d::navigationStack(
        d::component<ConsoleLogsView>(std::make_shared<ConsoleLogsViewModel>(ConsoleCapture::logLogger()))));
    ConsoleCapture::logLogger()->values();  // the load's snapshot waits on the main queue
    ui().tapToolbarItem("trash");
    settleLoads();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(countText(), std::nullopt);
    // The erase has to reach the logger as well as the screen, or the next load would show the
    // record again.
    EXPECT_TRUE(ConsoleCapture::logLogger()->values().empty());
}

TEST_F(ConsoleLogScreenTest, AnEmptyLoggerShowsTheFilterBarAndNoCounts) {
    showLogs();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(countText(), std::nullopt);
    // The filter buttons stay even when there is nothing to filter.
    EXPECT_TRUE(shows("MHC"));
    ui().tapToolbarItem("copy");
    EXPECT_EQ(ui::Application::shared().pasteboard().string(), "");
}

}  // namespace
}  // namespace corvessa
