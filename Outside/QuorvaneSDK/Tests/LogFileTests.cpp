#include "Outside/QuorvaneSDK/QVLogger.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVSDKRedaction.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace outside::quorvanesdk {
namespace {

TEST(QVSDKRedactionTest, ReplacesOnlyMixedRunsOfFifteenOrEighteen) {
    const std::pair<const char*, const char*> cases[] = {
        {"/records/001xx000003DGb2AAG/view", "/records/recordID/view"},  // 18
        {"id 001xx000003DGb2 done", "id recordID done"},                 // 15
        {"001xx000003DGb2A", "001xx000003DGb2A"},                        // 16
        {"abcdefghijklmnop", "abcdefghijklmnop"},                        // letters only
        {"123456789012345", "123456789012345"},                          // digits only
        {"a=001xx000003DGb2&b=001xx000003DGb2AAG", "a=recordID&b=recordID"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(QVSDKRedaction::redact(input), expected) << input;
}

class LogFileTest : public ::testing::Test {
protected:
    void TearDown() override { QVLogger::setInstanceClass(QVLogger::kMemoryLoggerClass); }

    testsupport::TemporaryDataRoot root{"logfiles"};
};

TEST_F(LogFileTest, TheInstanceClassSwitchDecidesWhetherLinesReachTheFile) {
    auto logger = QVSDKLogger::shared("LogFileSwitch");
    logger->info("memory only");
    EXPECT_EQ(logger->fileLogger()->readAll(), "");

    EXPECT_FALSE(QVLogger::setInstanceClass("NoSuchLogger"));
    EXPECT_EQ(QVLogger::instanceClass(), QVLogger::kMemoryLoggerClass);
    EXPECT_TRUE(QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass));
    logger->warning("record 001xx000003DGb2AAG failed");
    logger->error("second");

    EXPECT_EQ(logger->fileLogger()->readAll(), "WARNING record recordID failed\nERROR second\n");
    EXPECT_EQ(logger->entries().back().message, "second");
    const auto permissions = std::filesystem::status(logger->fileLogger()->logFile()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LogFileTest, AFullFileRotatesOnceAndReadsBackWhole) {
    QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
    auto logger = QVSDKLogger::shared("LogFileRotation");
    logger->fileLogger()->setMaxFileBytes(20);
    for (const auto* line : {"first-line", "second-line", "third-line", "fourth-line"}) logger->info(line);

    // Each line is 16 or 17 bytes with its level: every line starts a new file, and two files stay.
    EXPECT_EQ(logger->fileLogger()->readAll(), "INFO third-line\nINFO fourth-line\n");
    logger->fileLogger()->clear();
    EXPECT_EQ(logger->fileLogger()->readAll(), "");
}

// Lines of any length keep the files within their cap: each is cut before it is written or kept in memory,
// ends with a marker that gives its full length, and never ends inside a UTF-8 character.
TEST_F(LogFileTest, LongLinesAreCutWithAMarkerAndTheFilesStayWithinTheCap) {
    QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
    auto logger = QVSDKLogger::shared("LogFileCap");
    const std::size_t cap = 64 * 1024;
    logger->fileLogger()->setMaxFileBytes(cap);
    const std::string huge(5 << 20, 'a');
    for (int i = 0; i < 30; ++i) logger->info(std::string(8192, 'b'));  // enough to fill a file and rotate
    for (int i = 0; i < 3; ++i) logger->info(huge);
    std::string accented;
    while (accented.size() < 2 * QVFileLogger::kMaxLineBytes) accented += "\xC3\xA9";  // "é"
    logger->info("x" + accented);  // the cut would fall inside a character
    logger->info("short line");

    const auto file = logger->fileLogger()->logFile();
    const auto rotated = std::filesystem::path(file.string() + ".1");
    for (const auto& path : {file, rotated}) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_LE(std::filesystem::file_size(path), cap) << path;
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    const auto text = logger->fileLogger()->readAll();
    EXPECT_NE(text.find("a [cut: " + std::to_string(huge.size() + 5) + " bytes]\n"), std::string::npos);
    EXPECT_NE(text.find("\xC3\xA9 [cut: " + std::to_string(accented.size() + 6) + " bytes]\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("INFO short line\n"));

    const auto entries = logger->entries();
    ASSERT_GE(entries.size(), 5u);
    for (const auto& entry : entries) EXPECT_LE(entry.message.size(), QVFileLogger::kMaxLineBytes);
    EXPECT_TRUE(entries[entries.size() - 3].message.ends_with("a [cut: " + std::to_string(huge.size()) + " bytes]"));
    EXPECT_TRUE(entries[entries.size() - 2].message.ends_with("\xC3\xA9 [cut: " + std::to_string(accented.size() + 1) +
                                                              " bytes]"));
    EXPECT_EQ(entries.back().message, "short line");

    // A cap below the line bound holds too.
    logger->fileLogger()->clear();
    logger->fileLogger()->setMaxFileBytes(100);
    logger->info(huge);
    EXPECT_LE(std::filesystem::file_size(file), 100u);
    EXPECT_TRUE(logger->fileLogger()->readAll().ends_with(" [cut: " + std::to_string(huge.size() + 5) + " bytes]\n"));
}

}  // namespace
}  // namespace outside::quorvanesdk
