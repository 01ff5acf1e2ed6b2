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

}  // namespace
}  // namespace outside::quorvanesdk
