// The console's task screen: the outline of task trees, each row's own mark, timings, note and error, and
// the trash button.
#include "Corvessa/Console/Views/ConsoleTasksView.h"
#include "Corvessa/Console/Views/TaskRowView.h"
#include "Corvessa/Tests/ConsoleScreenTestSupport.h"
#include "Platform/Declarative/Navigation.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;

class ConsoleTaskScreenTest : public testing::ConsoleScreenTest {
protected:
    // task() works without the loggers, but the tests and showTasks() use taskLogger() directly,
    // so it must exist first.
    void SetUp() override { ConsoleCapture::setupDebugConsoleLoggers(); }

    // Makes a task on the application's clock and moves that clock by a quarter of a second before
    // ending it, so a finished task reads "250ms". With `ends` false the clock still moves, but
    // the task reads "never ended". No error means success, while an empty one is a failure.
    std::shared_ptr<ConsoleTask> task(const std::string& name, std::optional<std::string> error = std::nullopt,
                                      bool ends = true) {
        auto made = ConsoleTask::make(name, scope.clock());
        made->setError(std::move(error));
        scope.clock().advanceSeconds(0.25);
        if (ends) made->end();
        return made;
    }
    void showTasks() {
        show(d::navigationStack(
            d::component<ConsoleTasksView>(std::make_shared<ConsoleTasksViewModel>(ConsoleCapture::taskLogger()))));
        settleLoads();
    }
    // Each row's text and symbols.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows() {
        // Only rows on the screen are found, so the children of a collapsed task are missing from
        // the result.
        auto driver = ui();
        std::vector<std::pair<std::string, std::vector<std::string>>> found;
        for (const auto& row : driver.findComponents<TaskRowView>())
            found.emplace_back(driver.text(row), testing::symbolsIn(row));
        return found;
    }
};

TEST_F(ConsoleTaskScreenTest, TreesStartCollapsedAndEachRowMarksItsOwnOutcome) {
    auto download = task("Download App Data");
    auto manifest = task("Download Manifest");
    manifest->setNote("no change");
    // The children are attached before the tree is logged. Four tasks in two trees give two rows
    // while collapsed and four once the first is expanded.
    download->addChildTask(manifest);
    download->addChildTask(task("Download Resources and Modules", "Module downloads failed!"));
    ConsoleCapture::taskLogger()->log(download);
    ConsoleCapture::taskLogger()->log(task("Generate HTML", "", false));
    showTasks();
    EXPECT_EQ(ui().navigationTitle(), "Tasks");

    auto collapsed = rows();
    ASSERT_EQ(collapsed.size(), 2u);
    // A row without note or error reads name, duration and timestamp, two spaces apart. Its
    // symbols keep the same order: the outcome mark, then the hourglass and the clock.
    EXPECT_EQ(collapsed[1].first,
              "Generate HTML  never ended  " + ConsoleCapture::taskLogger()->values()[1]->timestamp());
    EXPECT_EQ(collapsed[1].second, (std::vector<std::string>{"xmark.diamond.fill", "hourglass", "clock"}))
        << "an empty error is a failure";

    // Expanding puts the two children right after their parent, so "Generate HTML" moves from
    // index 1 to index 3.
    ui().expand(ui().findComponents<TaskRowView>().at(0));
    auto expanded = rows();
    ASSERT_EQ(expanded.size(), 4u);
    // A failed child does not mark its parent: "Download App Data" keeps its check mark although
    // one download under it failed.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Download App Data", "checkmark.diamond.fill"},
        {"Download Manifest", "checkmark.diamond.fill"},
        {"Download Resources and Modules", "xmark.diamond.fill"},
        {"Generate HTML", "xmark.diamond.fill"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        // rfind() with position 0 matches only at the very start, so this checks that the row
        // begins with the task's name.
        EXPECT_EQ(expanded[i].first.rfind(expected[i].first, 0), 0u) << expanded[i].first;
        EXPECT_EQ(expanded[i].second.at(0), expected[i].second) << expected[i].first;
    }
    EXPECT_NE(expanded[1].first.find("250ms"), std::string::npos) << expanded[1].first;
    EXPECT_NE(expanded[1].first.find("no change"), std::string::npos);
    auto driver = ui();
    const auto error = driver.findText("Module downloads failed!");
    EXPECT_EQ(driver.style(error).foreground, ui::Color::system(ui::SystemColor::red));
    EXPECT_EQ(driver.style(error).font.weight(), ui::FontWeight::bold);
}

TEST_F(ConsoleTaskScreenTest, TrashEmptiesTheListAndTheLoggerEvenWithALoadUnderWay) {
    ConsoleCapture::taskLogger()->log(task("Generate HTML"));
    // showTasks() would let the load finish, so the screen is built by hand to keep that load
    // waiting until the trash is tapped.
    show(d::navigationStack(
        d::component<ConsoleTasksView>(std::make_shared<ConsoleTasksViewModel>(ConsoleCapture::taskLogger()))));
    ConsoleCapture::taskLogger()->values();  // the load's snapshot waits on the main queue
    ui().tapToolbarItem("trash");
    settleLoads();
    EXPECT_TRUE(rows().empty());

    // A new view model loads from the logger again, so an empty list here shows that the logger
    // was erased too.
    showTasks();
    EXPECT_TRUE(rows().empty()) << "coming into view again finds nothing";
    // The logger must still take records after an erase, and the one row shows that the old task
    // stayed away.
    ConsoleCapture::taskLogger()->log(task("Prefetch PageRef"));
    showTasks();
    EXPECT_EQ(rows().size(), 1u);
}

}  // namespace
}  // namespace corvessa
