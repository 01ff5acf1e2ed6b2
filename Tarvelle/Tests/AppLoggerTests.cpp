/*
 * Checks the shared application logger, the localized text lookup, the decoder of HTML text and
 * the text error. The logger tests work on one logger that outlives each test, so their fixture
 * empties it first and then reads back what the static log calls left in it. One test needs a
 * logger that nothing has used yet and gets it from a child process. The localization tests point
 * the main bundle at a temporary folder with a small strings document and put the former bundle
 * back afterwards.
 */
#include "Platform/Foundation/Bundle.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/Extensions/StringHTMLDecoding.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Extensions/TextError.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVSDKLogger;
using Level = QVSDKLogger::Level;

class AppLoggerTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the temporary data root is in place
    // when the logger is touched here.
    void SetUp() override { AppLogger::logger()->clear(); }

    testsupport::TemporaryDataRoot root{"applogger"};
};

TEST_F(AppLoggerTest, LevelsMapToErrorInfoOrWarningBehindTheType) {
    // Just error and info keep a level of their own; the rest, even a value outside the
    // enumeration such as 99, come out as warnings.
    const std::pair<LogType, Level> cases[] = {
        {LogType::error, Level::error},   {LogType::info, Level::info},
        {LogType::debug, Level::warning}, {LogType::defaultType, Level::warning},
        {LogType::fault, Level::warning}, {static_cast<LogType>(99), Level::warning},
    };
    for (const auto& [type, level] : cases) {
        AppLogger::logger()->clear();
        AppLogger::log("Could not locate feedback service.", type, "Tarvelle/AppFeedbackManager");
        const auto entries = AppLogger::logger()->entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, level) << static_cast<int>(type);
        EXPECT_EQ(entries[0].message, "[Tarvelle/AppFeedbackManager] Could not locate feedback service.");
    }
}

TEST_F(AppLoggerTest, ShortcutsUseTheLoggersOwnTypeAndReachTheComponentFile) {
    AppLogger::logDebug("debug line");
    AppLogger::logInfo("info line");
    AppLogger::logError("error line");
    const auto entries = AppLogger::logger()->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (QVSDKLogger::Entry{Level::warning, "[Tarvelle/AppLogger] debug line"}));
    EXPECT_EQ(entries[2], (QVSDKLogger::Entry{Level::error, "[Tarvelle/AppLogger] error line"}));
    EXPECT_EQ(AppLogger::logger()->component(), "TestHarness");
    EXPECT_NE(AppLogger::logger()->fileLogger()->readAll().find("ERROR [Tarvelle/AppLogger] error line"),
              std::string::npos);
}

TEST_F(AppLoggerTest, ThreadsLoggingAtOnceShareOneLoggerAndLoseNoLine) {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        // The thread number is captured by value because the loop goes on changing its own. Eight
        // threads of 50 lines give the 400 entries expected below, counted once all have been
        // joined.
        threads.emplace_back([thread] {
            for (int line = 0; line < 50; ++line)
                AppLogger::logInfo(std::to_string(thread) + ":" + std::to_string(line));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(AppLogger::logger()->entries().size(), 400u);
}

// The shared logger is made on first use; a re-executed child process makes the very first use come from
// eight threads at once.
TEST(AppLoggerFirstUseTest, EightThreadsLoggingFirstShareOneLogger) {
    // The threadsafe style starts the test program afresh for the child; a plain fork would
    // inherit a logger that earlier tests had already made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testsupport::TemporaryDataRoot root("firstuse");
            std::vector<std::thread> threads;
            for (int thread = 0; thread < 8; ++thread) {
                threads.emplace_back([] {
                    // 8 threads times 25 lines make 200; the child passes its verdict to the
                    // parent through its exit code.
                    for (int line = 0; line < 25; ++line) AppLogger::logInfo("first");
                });
            }
            for (auto& thread : threads) thread.join();
            std::exit(AppLogger::logger()->entries().size() == 200 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(root.path() / "Localizable.strings.json")
            << R"({"greeting": "Hello", "count": "%@ of %@", "reordered": "%2$@ then %1$@"})";
        previous = platform::foundation::Bundle::main()->bundlePath();
        platform::foundation::Bundle::setMain(root.path());
    }
    void TearDown() override { platform::foundation::Bundle::setMain(previous); }

    testsupport::TemporaryDataRoot root{"localization"};
    std::filesystem::path previous;
};

TEST_F(LocalizationTest, MissingKeysShowThemselvesAndFormatsFillTheirPlaceholders) {
    EXPECT_EQ(localized("greeting"), "Hello");
    EXPECT_EQ(localized("unknown-value"), "unknown-value");
    EXPECT_EQ(localizedWithFormat("count", {"3", "7"}), "3 of 7");
    EXPECT_EQ(localizedWithFormat("reordered", {"a", "b"}), "b then a");
    // A placeholder without an argument becomes empty text, and below, a key without an entry
    // serves as the format itself.
    EXPECT_EQ(localizedWithFormat("count", {"3"}), "3 of ");
    EXPECT_EQ(localizedWithFormat("missing %@ key", {"x"}), "missing x key");
}

TEST(StringHTMLDecodingTest, DecodesReferencesDropsTagsAndRefusesBadUTF8) {
    // Angle brackets that come from references stay as text, while a literal tag is dropped, so
    // decoded output is not searched for tags again. Input that is not valid UTF-8 yields no
    // value, unlike empty input, which yields empty text.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Fish &amp; Chips", "Fish & Chips"},
        {"&lt;b&gt;", "<b>"},
        {"<b>Bold</b> text", "Bold text"},
        {"&#38;&#x26;", "&&"},
        {"caf&eacute;", "caf\xC3\xA9"},
        {"plain", "plain"},
        {"", ""},
        {"\xFF\xFE broken", std::nullopt},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(stringFromHTMLEncoded(input), expected) << input;
}

TEST(TextErrorTest, ARaisedTextDescribesItselfGenericallyAndKeepsItsMessage) {
    const TextError error("Could not determine user.");
    EXPECT_EQ(error.description(), "The operation could not be completed.");
    EXPECT_EQ(error.message(), "Could not determine user.");
}

}  // namespace
}  // namespace tarvelle
