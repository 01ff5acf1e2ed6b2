// The log and task view models alone (no screen): filters, counts, reversal, the copy text, and erases
// that no load started earlier can undo.
#include "Corvessa/Console/ConsoleLogsViewModel.h"
#include "Corvessa/Console/ConsoleTasksViewModel.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvessa {
namespace {

using S = Logger::Subsystem;
using C = Logger::Category;

class ConsoleLogsViewModelTest : public ::testing::Test {
protected:
    void log(std::vector<ConsoleLog> logs) {
        for (auto& entry : logs) logger->log(std::move(entry));
    }
    // Lets every load started so far arrive: the logger's queue answers, then the main queue publishes.
    void finishLoads() {
        // values() must come first. Draining the main queue before the logger's queue has answered
        // could find nothing posted yet, and the load would still be under way.
        logger->values();
        platform::dispatch::MainQueue::drain();
    }
    void load() {
        vm->loadLogs();
        finishLoads();
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> messages;
        for (const auto& entry : vm->filteredLogs.get()) messages.push_back(entry.message);
        return messages;
    }

    // The members are made in this order because the logger needs the root's folder and the view
    // model needs the logger. They are destroyed in the reverse order.
    testing::TemporaryDataRoot root;
    std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logger =
        DebugConsoleLogger<ConsoleLog>::make(500, 10, root.consoleFolder());
    std::shared_ptr<ConsoleLogsViewModel> vm = std::make_shared<ConsoleLogsViewModel>(logger);
};

TEST_F(ConsoleLogsViewModelTest, EachFilterSelectsFromTheWholeSnapshotInStoredOrderAndTheCountsDescribeTheSnapshot) {
    // Two warnings, two errors and three infos. Several entries fit more than one filter, such as
    // "slow" by level and by subsystem, while "script" fits none but `all`, as there is no filter
    // for its category.
    log({ConsoleLog("boot", LogLevel::info, S::bootstrap, C::download),
         ConsoleLog("slow", LogLevel::warning, S::module, C::cache),
         ConsoleLog("bad", LogLevel::error, S::binary, C::unspecified),
         ConsoleLog("timing", LogLevel::warning, S::unspecified, C::performance),
         ConsoleLog("script", LogLevel::info, S::unspecified, C::js),
         ConsoleLog("worker", LogLevel::info, S::worker, C::performance),
         ConsoleLog("container", LogLevel::error, S::mhc, C::unspecified)});
    load();
    EXPECT_EQ(vm->logCount.get(), 7);
    EXPECT_EQ(vm->warningCount.get(), 2);
    EXPECT_EQ(vm->errorCount.get(), 2);

    const struct {
        ConsoleLogFilter filter;
        std::vector<std::string> shown;
    } cases[] = {
        {ConsoleLogFilter::all, {"boot", "slow", "bad", "timing", "script", "worker", "container"}},
        {ConsoleLogFilter::warning, {"slow", "timing"}},
        {ConsoleLogFilter::error, {"bad", "container"}},
        {ConsoleLogFilter::performance, {"timing", "worker"}},
        {ConsoleLogFilter::bootstrap, {"boot"}},
        {ConsoleLogFilter::module, {"slow"}},
        {ConsoleLogFilter::binary, {"bad"}},
        {ConsoleLogFilter::worker, {"worker"}},
        {ConsoleLogFilter::mhc, {"container"}},
    };
    for (const auto& c : cases) {
        // Turning the rows round first means that a filter working on the shown rows, and not on
        // the snapshot, would give "timing" before "slow" for the warning case.
        vm->reverseLogs();  // a filter always starts again from the snapshot
        vm->filterLogs(c.filter);
        EXPECT_EQ(shown(), c.shown) << rawValue(c.filter);
        // Every filter's raw value has to lead back to the same filter.
        EXPECT_EQ(consoleLogFilterFromRawValue(rawValue(c.filter)), c.filter);
    }
    EXPECT_EQ(vm->logCount.get(), 7) << "filters leave the counts alone";
    // "info" is a level but not a filter, so it gives nothing.
    EXPECT_FALSE(consoleLogFilterFromRawValue("info"));
}

TEST_F(ConsoleLogsViewModelTest, CopyTextFollowsTheShownOrderOneLineEach) {
    // Before a load there is no snapshot, so the copy text is empty and filtering is harmless.
    EXPECT_EQ(vm->filteredLogString(), "");
    vm->filterLogs(ConsoleLogFilter::warning);
    EXPECT_TRUE(shown().empty()) << "nothing before the first load";

    log({ConsoleLog("first", LogLevel::info, S::bootstrap, C::unspecified),
         ConsoleLog("second", LogLevel::warning, S::module, C::cache)});
    load();
    const auto logs = vm->allLogs();
    ASSERT_EQ(logs.size(), 2u);
    vm->reverseLogs();
    // The copy text follows the rows as they now stand, newest first, and the last line ends in a
    // line break too.
    EXPECT_EQ(vm->filteredLogString(), logs[1].description() + "\n" + logs[0].description() + "\n");
    vm->reverseLogs();
    EXPECT_EQ(shown(), (std::vector<std::string>{"first", "second"})) << "two reversals restore the order";
}

TEST_F(ConsoleLogsViewModelTest, AnEraseEmptiesAtOnceAndALaterLoadShowsOnlyWhatCameAfter) {
    log({ConsoleLog("old", LogLevel::error, S::bootstrap, C::unspecified)});
    load();
    vm->eraseAllLogs();
    // Checked without draining the main queue: the erase clears the rows and counts itself and
    // does not wait for a new load.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(vm->logCount.get() + vm->warningCount.get() + vm->errorCount.get(), 0);

    // Had the logger kept "old", this load would bring back two rows and an error count of 1.
    log({ConsoleLog("new", LogLevel::info, S::worker, C::unspecified)});
    load();
    EXPECT_EQ(shown(), std::vector<std::string>{"new"});
    EXPECT_EQ(vm->errorCount.get(), 0);
}

// The load read the logger before the erase, and its snapshot waits on the main queue: it must not bring
// the erased records back.
TEST_F(ConsoleLogsViewModelTest, ALoadStartedBeforeAnErasePublishesNothing) {
    log({ConsoleLog("erased", LogLevel::warning, S::bootstrap, C::unspecified)});
    vm->loadLogs();
    logger->values();  // the stale snapshot is now posted to the main queue
    vm->eraseAllLogs();
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(vm->logCount.get(), 0);
    // The logger is read once more, since dropping the stale snapshot would not be enough if the
    // record were still stored.
    EXPECT_TRUE(logger->values().empty());
}

class ConsoleTasksViewModelTest : public ::testing::Test {
protected:
    // Uses the default clock, as these tests look at names and order, never at durations.
    std::shared_ptr<ConsoleTask> ended(std::string name) {
        auto task = ConsoleTask::make(std::move(name));
        task->end();
        return task;
    }
    void finishLoads() {
        logger->values();
        platform::dispatch::MainQueue::drain();
    }

    testing::TemporaryDataRoot root;
    std::shared_ptr<DebugConsoleLogger<ConsoleTask>> logger =
        DebugConsoleLogger<ConsoleTask>::make(15, 0, root.consoleFolder());
    std::shared_ptr<ConsoleTasksViewModel> vm = std::make_shared<ConsoleTasksViewModel>(logger);
};

TEST_F(ConsoleTasksViewModelTest, LoadsOldestFirstAndAnEraseIsNeverUndoneByAnEarlierLoad) {
    logger->log(ended("one"));
    logger->log(ended("two"));
    vm->load();
    finishLoads();
    ASSERT_EQ(vm->tasks.get().size(), 2u);
    EXPECT_EQ(vm->tasks.get()[0]->name(), "one");

    // The list already holds two tasks when this load starts, and values() makes sure its snapshot
    // is posted before the erase.
    vm->load();
    logger->values();
    vm->eraseAll();
    // Checked on both sides of the drain: before it, the erase must already have emptied the list,
    // and after it, the waiting snapshot must have been dropped.
    EXPECT_TRUE(vm->tasks.get().empty());
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(vm->tasks.get().empty());

    vm->load();
    finishLoads();
    EXPECT_TRUE(vm->tasks.get().empty()) << "the logger was erased too";
}

}  // namespace
}  // namespace corvessa
