/*
 * Checks that QVSDKLogger keeps a bounded list of its newest entries and a count of those it
 * dropped. Loggers are shared by component name and outlive a test, so the test starts from a
 * cleared logger and puts the default bound back at the end.
 */
#include "Outside/QuorvaneSDK/QVSDKLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace outside::quorvanesdk {
namespace {

std::vector<std::string> messages(const QVSDKLogger& logger) {
    std::vector<std::string> texts;
    for (const auto& entry : logger.entries()) texts.push_back(entry.message);
    return texts;
}

// A long-running host logs without end: each logger keeps the newest entries up to its bound and counts
// the rest, whatever the bound and however many threads write.
TEST(QVSDKLoggerTest, KeepsTheNewestEntriesWithinItsBoundAndCountsTheDropped) {
    auto logger = QVSDKLogger::shared("QVSDKLoggerTest.bound");
    logger->clear();
    EXPECT_EQ(logger->maxEntries(), QVSDKLogger::kDefaultMaxEntries);
    // With a default bound of N this writes "0" to N+4; the oldest five go, so "5" is at the front
    // and the dropped count is 5.
    for (std::size_t i = 0; i < QVSDKLogger::kDefaultMaxEntries + 5; ++i) logger->info(std::to_string(i));
    EXPECT_EQ(logger->entries().size(), QVSDKLogger::kDefaultMaxEntries);
    EXPECT_EQ(logger->entries().front().message, "5");
    EXPECT_EQ(logger->droppedCount(), 5u);

    // Lowering the bound trims at once, and the trimmed entries count as dropped: 5 + (N - 3) = N
    // + 2.
    logger->setMaxEntries(3);
    EXPECT_EQ(messages(*logger), (std::vector<std::string>{std::to_string(QVSDKLogger::kDefaultMaxEntries + 2),
                                                           std::to_string(QVSDKLogger::kDefaultMaxEntries + 3),
                                                           std::to_string(QVSDKLogger::kDefaultMaxEntries + 4)}));
    EXPECT_EQ(logger->droppedCount(), QVSDKLogger::kDefaultMaxEntries + 2);
    logger->error("last");
    EXPECT_EQ(logger->entries().back(), (QVSDKLogger::Entry{QVSDKLogger::Level::error, "last"}));
    EXPECT_EQ(logger->entries().size(), 3u);
    EXPECT_EQ(QVSDKLogger::shared("QVSDKLoggerTest.other")->maxEntries(), QVSDKLogger::kDefaultMaxEntries)
        << "the bound is per component";

    // Clearing resets the dropped count but keeps the bound of 3. Four threads then write 4 * 1000
    // = 4000 entries, of which 3 stay and 3997 are dropped; a lost update would change that sum.
    logger->clear();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&logger] {
            for (int i = 0; i < 1000; ++i) logger->debug("x");
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(logger->entries().size(), 3u);
    EXPECT_EQ(logger->droppedCount(), 3997u);
    // A bound of zero is rejected with an exception.
    EXPECT_THROW(logger->setMaxEntries(0), std::invalid_argument);
    logger->setMaxEntries(QVSDKLogger::kDefaultMaxEntries);
}

}  // namespace
}  // namespace outside::quorvanesdk
