/*
 * Exercises the file-backed lists of console logs and tasks: when a list is written, how it is
 * pruned, and what a later logger or storage over the same folder reads back. The logger factories
 * take no path, so a TemporaryDataRoot has to exist before one is called; the files then land in
 * that root's Library folder. Tests append with log() and call values() before they look at the
 * file, an order to keep, since log() alone is not taken to have written anything. The storage
 * tests put recording or failing file calls in place to see the steps of a write.
 */
#include "Corvessa/Console/DebugConsoleLogger.h"
#include "Corvessa/Console/DebugConsoleStorage.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using testing::TemporaryDataRoot;

using LogLogger = DebugConsoleLogger<ConsoleLog>;
using TaskLogger = DebugConsoleLogger<ConsoleTask>;

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives 0 for text that does not parse and for JSON that is not an array, so an empty file and
// "[]" look alike here. Tests that must tell them apart compare fileText instead.
std::size_t storedCount(const std::filesystem::path& file) {
    auto json = platform::foundation::parseJSON(fileText(file));
    return json && json->is_array() ? json->size() : 0;
}

ConsoleLog makeLog(int n) {
    return ConsoleLog("log " + std::to_string(n), LogLevel::info, Logger::Subsystem::bootstrap,
                      Logger::Category::unspecified);
}

std::shared_ptr<ConsoleTask> endedTask(int n) {
    auto task = ConsoleTask::make("task " + std::to_string(n));
    task->end();
    return task;
}

TEST(DebugConsoleLoggerTest, AListIsReplacedDurablyAndAWriteCutShortLeavesNoTemporaryForTheNextStorage) {
    namespace files = platform::foundation::testing;
    TemporaryDataRoot root;
    auto storage = DebugConsoleStorage<ConsoleTask>::make(root.consoleFolder());
    ASSERT_TRUE(storage);
    {
        files::RecordingFileCalls calls;
        platform::foundation::ScopedFileCalls scope(calls);
        storage->storeValues({endedTask(1)});
        // The order is what makes the replacement durable: the new contents are on disk before the
        // rename gives them the list's name, and the folder flush then keeps the rename itself.
        EXPECT_EQ(calls.callsFor(storage->fileURL()),
                  (std::vector<std::string>{"flush temporary", "rename", "flush folder"}));
    }
    {
        // This write throws partway and leaves its temporary behind, which gives the next storage
        // something to remove.
        files::CutShortFileCalls cut("ConsoleTask-list.json");
        platform::foundation::ScopedFileCalls scope(cut);
        EXPECT_THROW(storage->storeValues({endedTask(1), endedTask(2)}), files::WriteCutShort);
    }
    // An unrelated file in the same folder, to show that the removal of leftovers spares what is
    // not a temporary. The three entries counted next are the list, the leftover temporary and
    // this file.
    std::ofstream(root.consoleFolder() / "notes.txt") << "kept";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(root.consoleFolder()), {}), 3);

    auto next = DebugConsoleStorage<ConsoleTask>::make(root.consoleFolder());
    ASSERT_TRUE(next);
    // One task, not two: the interrupted write never reached the list's own name, so the first
    // list still stands.
    EXPECT_EQ(next->retrieveValues().size(), 1u);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.consoleFolder()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"ConsoleTask-list.json", "notes.txt"}));
}

TEST(DebugConsoleLoggerTest, TheListsFolderIsMadeDurableInItsParent) {
    namespace files = platform::foundation::testing;
    TemporaryDataRoot root;
    files::RecordingFileCalls calls;
    platform::foundation::ScopedFileCalls scope(calls);
    ASSERT_TRUE(DebugConsoleStorage<ConsoleTask>::make(root.consoleFolder()));
    // The root's constructor does not create the Library folder, so make() has to, and it must run
    // while the recording calls are in place.
    EXPECT_EQ(calls.foldersMade(), std::vector<std::filesystem::path>{root.consoleFolder()});
    EXPECT_EQ(calls.foldersNotFlushedIntoTheirParents(), std::vector<std::filesystem::path>{});
}

TEST(DebugConsoleLoggerTest, RefusesUnusableArguments) {
    TemporaryDataRoot root;
    // The first argument is the maximum and must be above ten; the second is the bundle size and
    // must be below the maximum. 11 with 10 is therefore the smallest accepted maximum with its
    // largest bundle.
    EXPECT_FALSE(LogLogger::make(10, 0));
    EXPECT_TRUE(LogLogger::make(11, 10));
    EXPECT_FALSE(LogLogger::make(11, 11));
    EXPECT_FALSE(LogLogger::make(11, 12));
}

TEST(DebugConsoleLoggerTest, FreshInstallCreatesPrivateEmptyFileAndWritesTasksOnEveryAppend) {
    TemporaryDataRoot root;
    auto logger = TaskLogger::make(15, 0);
    ASSERT_TRUE(logger);
    EXPECT_EQ(logger->fileURL(), root.consoleFolder() / "ConsoleTask-list.json");
    // A new list file has no bytes at all; "[]" appears only after an erase.
    EXPECT_EQ(fileText(logger->fileURL()), "");
    EXPECT_TRUE(logger->values().empty());

    struct stat info {};
    ASSERT_EQ(::stat(logger->fileURL().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: owner only, for the
    // file and, below, for its folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(root.consoleFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    logger->log(endedTask(1));
    logger->values();
    EXPECT_EQ(storedCount(logger->fileURL()), 1u);
}

TEST(DebugConsoleLoggerTest, TaskListIsPrunedTenAtATimeAndSurvivesARelaunch) {
    TemporaryDataRoot root;
    std::vector<std::shared_ptr<ConsoleTask>> tasks;
    {
        // With a maximum of 15, the sixteenth append goes over it and the ten oldest are dropped:
        // 16 - 10 = 6, tasks 10 to 15. The scope ends this logger before the relaunched one opens
        // the same file.
        auto logger = TaskLogger::make(15, 0);
        for (int i = 0; i < 16; ++i) {
            tasks.push_back(endedTask(i));
            logger->log(tasks.back());
        }
        auto values = logger->values();
        ASSERT_EQ(values.size(), 6u);
        EXPECT_EQ(values.front()->name(), "task 10");
        EXPECT_EQ(storedCount(logger->fileURL()), 6u);
    }
    // A second run over the same folder.
    auto relaunched = TaskLogger::make(15, 0);
    auto values = relaunched->values();
    ASSERT_EQ(values.size(), 6u);
    // Tasks read back from the file are new objects, so the pointers are followed and the tasks
    // compared by value.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(*values[i], *tasks[10 + i]);
}

TEST(DebugConsoleLoggerTest, LogsAreWrittenInBundlesOfTen) {
    TemporaryDataRoot root;
    auto logger = LogLogger::make(500, 10);
    auto file = logger->fileURL();
    for (int i = 1; i <= 25; ++i) {
        logger->log(makeLog(i));
        logger->values();
        // The file changes only on each tenth append: still 0 after the 9th, 10 from the 10th to
        // the 19th, and 20 from the 20th to the 25th.
        std::size_t expected = i < 10 ? 0 : (i < 20 ? 10 : 20);
        EXPECT_EQ(storedCount(file), expected) << "after append " << i;
    }
    // The five logs since the last write are lost to a relaunch.
    EXPECT_EQ(LogLogger::make(500, 10)->values().size(), 20u);
}

TEST(DebugConsoleLoggerTest, LogListKeepsAtMostItsMaximum) {
    TemporaryDataRoot root;
    auto logger = LogLogger::make(500, 10);
    // The last append makes 501, over the maximum of 500, so logs 0 to 9 go and 491 remain.
    for (int i = 0; i < 501; ++i) logger->log(makeLog(i));
    auto values = logger->values();
    ASSERT_EQ(values.size(), 491u);
    EXPECT_EQ(values.front().message, "log 10");
}

TEST(DebugConsoleLoggerTest, AnOverlongStoredListIsLoadedWhole) {
    TemporaryDataRoot root;
    {
        JSON stored = JSON::array();
        for (int i = 0; i < 600; ++i) stored.push_back(makeLog(i).toJSON());
        // No logger has run yet to create the folder, and the stream would not open without it.
        std::filesystem::create_directories(root.consoleFolder());
        std::ofstream(root.consoleFolder() / "ConsoleLog-list.json") << stored.dump();
    }
    auto logger = LogLogger::make(500, 10);
    EXPECT_EQ(logger->values().size(), 600u);
    logger->log(makeLog(600));
    // The append makes 601, and pruning still takes just ten, leaving 591; the list is not cut
    // down to 500 in one go.
    EXPECT_EQ(logger->values().size(), 591u);
}

TEST(DebugConsoleLoggerTest, EraseWritesEmptyListAndKeepsTheBundleCounter) {
    TemporaryDataRoot root;
    auto logger = LogLogger::make(500, 10);
    auto file = logger->fileURL();
    for (int i = 0; i < 7; ++i) logger->log(makeLog(i));
    logger->eraseAll();
    // The erase writes "[]" at once but leaves the count of appends since the last bundle at 7.
    // Two more make 9 and write nothing; the third makes 10 and writes the 3 logs held by then.
    logger->values();
    EXPECT_EQ(fileText(file), "[]");
    for (int i = 0; i < 2; ++i) logger->log(makeLog(i));
    logger->values();
    EXPECT_EQ(fileText(file), "[]");
    logger->log(makeLog(2));
    logger->values();
    EXPECT_EQ(storedCount(file), 3u);
}

TEST(DebugConsoleLoggerTest, UnreadableFilesStartEmptyAndAreReplacedByTheNextWrite) {
    const std::vector<std::string> contents = {
        "not json",
        "{}",
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","message":"m","level":"debug","date":1,)"
        R"("subsystem":"module","category":"cache"}])",
    };
    for (const auto& content : contents) {
        TemporaryDataRoot root;
        std::filesystem::create_directories(root.consoleFolder());
        std::ofstream(root.consoleFolder() / "ConsoleLog-list.json") << content;
        // A bundle size of 0 writes on every append, so a single log is enough to replace the
        // unreadable contents.
        auto logger = LogLogger::make(11, 0);
        ASSERT_TRUE(logger) << content;
        EXPECT_TRUE(logger->values().empty()) << content;
        logger->log(makeLog(1));
        logger->values();
        EXPECT_EQ(storedCount(logger->fileURL()), 1u) << content;
    }
}

}  // namespace
}  // namespace corvessa
