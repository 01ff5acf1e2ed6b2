/*
 * Follows a log message from Logger through redaction and formatting to the sink, and on to the
 * in-memory captures of the debug console. A LogRecorder serves as the sink, and
 * ConsoleCapture::setupDebugConsoleLoggers turns capturing on. Both are reached through static
 * calls, so a test must set up what it needs before it logs. The sink receives the decorated line,
 * whereas the capture stores the bare message with its level, subsystem and category. Timed tasks
 * and script calls through JSLoggerPlugin feed the same path.
 */
#include "Corvessa/Common/LogRedaction.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Console/DebugConsoleLogger.h"
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Outside/Cumulex/TestConnection.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using testing::kBolt;
using testing::LogRecorder;
using testing::TemporaryDataRoot;
using S = Logger::Subsystem;
using C = Logger::Category;

// The second code point, U+FE0F, asks for the emoji form of the sign and is part of the bytes
// compared.
const std::string kWarning = "\u26A0\uFE0F";
const std::string kCollision = "\U0001F4A5";

struct LineCase {
    LogLevel level;
    S subsystem;
    C category;
    std::string message;
    std::string expected;
};

TEST(LoggerTest, FormatsLinesWithLevelSignSubsystemAndCategory) {
    // A line is the bolt, a sign for warnings and errors only, the bracketed subsystem, the
    // category in parentheses, a space and the message. Unspecified parts are left out, so a bare
    // info line starts with "[VSDK] ". An empty message keeps the separating space, and spaces
    // inside a message are not trimmed.
    const std::vector<LineCase> cases = {
        {LogLevel::info, S::module, C::unspecified, "No change in module mapping.",
         kBolt + "[VSDK-module] No change in module mapping."},
        {LogLevel::error, S::module, C::cache, "Failed to save root modules!",
         kBolt + kCollision + "[VSDK-module](cache) Failed to save root modules!"},
        {LogLevel::warning, S::unspecified, C::js, "M", kBolt + kWarning + "[VSDK](js) M"},
        {LogLevel::info, S::unspecified, C::unspecified, "plain", kBolt + "[VSDK] plain"},
        {LogLevel::info, S::bootstrap, C::performance, "", kBolt + "[VSDK-bootstrap](performance) "},
        {LogLevel::warning, S::mhc, C::download, " spaced ", kBolt + kWarning + "[VSDK-mhc](download)  spaced "},
    };
    LogRecorder recorder;
    for (const auto& c : cases) {
        // Emptied for each case, so that the size check below counts only the line of this case.
        recorder.clear();
        Logger::log(c.message, c.level, c.subsystem, c.category);
        ASSERT_EQ(recorder.entries().size(), 1u);
        EXPECT_EQ(recorder.entries()[0].first, c.expected);
        EXPECT_EQ(recorder.entries()[0].second, c.level);
    }
}

TEST(LoggerTest, WithoutSinkNothingIsLoggedOrCaptured) {
    TemporaryDataRoot root;
    ConsoleCapture::setupDebugConsoleLoggers();
    auto logs = ConsoleCapture::logLogger();
    ASSERT_TRUE(logs);
    // No LogRecorder exists in this test. The capture is set up, yet it stays empty, because
    // without a sink the message is dropped before it gets there.
    Logger::error("lost", S::bootstrap, C::cache);
    EXPECT_TRUE(logs->values().empty());

    // A timed task still reaches the task capture.
    auto task = ConsoleTask::make(ConsoleTask::Name::generateHTML);
    task->end();
    ConsoleCapture::task(task, S::bootstrap);
    auto tasks = ConsoleCapture::taskLogger()->values();
    ASSERT_EQ(tasks.size(), 1u);
    // Compares addresses: the capture holds the same task object, not a copy.
    EXPECT_EQ(tasks[0].get(), task.get());
    ConsoleCapture::destroyDebugConsoleLoggers();
}

TEST(LoggerTest, CaptureKeepsTheBareMessageWhileTheSinkGetsTheLine) {
    TemporaryDataRoot root;
    LogRecorder recorder;
    Logger::warning("only the sink", S::module, C::download);  // capture off
    ConsoleCapture::setupDebugConsoleLoggers();
    Logger::warning("captured", S::module, C::download);

    auto logs = ConsoleCapture::logLogger()->values();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].message, "captured");
    EXPECT_EQ(logs[0].level, LogLevel::warning);
    EXPECT_EQ(logs[0].subsystem, S::module);
    EXPECT_EQ(logs[0].category, C::download);
    EXPECT_EQ(recorder.lines().back(), kBolt + kWarning + "[VSDK-module](download) captured");
    // Both warnings reached the sink, while the capture knows only the one logged after its setup.
    EXPECT_EQ(recorder.lines().size(), 2u);
}

TEST(LoggerTest, TaskLineShowsNameAlarmClockAndDuration) {
    LogRecorder recorder;
    // The task is never ended, so the line says so in place of a duration. Task lines carry the
    // performance category.
    ConsoleCapture::task(ConsoleTask::make("Unfinished"), S::worker);
    EXPECT_EQ(recorder.lines(),
              std::vector<std::string>{kBolt + "[VSDK-worker](performance) Unfinished: \u23F0never ended"});
}

TEST(LoggerTest, NewCapturesStartFromPersistedLists) {
    TemporaryDataRoot root;
    LogRecorder recorder;
    ConsoleCapture::setupDebugConsoleLoggers();
    for (int i = 0; i < 10; ++i) Logger::info("line " + std::to_string(i), S::bootstrap, C::unspecified);
    auto task = ConsoleTask::make(ConsoleTask::Name::downloadAppData);
    task->end();
    // Capturing a task also logs a line about it, which is why eleven logs are expected below and
    // not ten.
    ConsoleCapture::task(task, S::bootstrap);
    // Wait for the captures to apply everything before replacing them.
    ASSERT_EQ(ConsoleCapture::logLogger()->values().size(), 11u);
    ASSERT_EQ(ConsoleCapture::taskLogger()->values().size(), 1u);

    // Drops the captures in memory; what the next setup shows can only come from the persisted
    // lists.
    ConsoleCapture::destroyDebugConsoleLoggers();
    EXPECT_FALSE(ConsoleCapture::logLogger());
    EXPECT_FALSE(ConsoleCapture::taskLogger());
    ConsoleCapture::setupDebugConsoleLoggers();
    // Ten logs were written as one bundle; the eleventh (the task's line) was still pending.
    EXPECT_EQ(ConsoleCapture::logLogger()->values().size(), 10u);
    auto tasks = ConsoleCapture::taskLogger()->values();
    ASSERT_EQ(tasks.size(), 1u);
    // Compares by value, since the task read back from storage is a new object.
    EXPECT_EQ(*tasks[0], *task);
}

// The credential regexes run only on texts holding their word, in any case; the rest stays as it was.
TEST(LoggerTest, RedactionFindsCredentialsInAnyCase) {
    // Only the secret is replaced; the word before it keeps its case and its separator, even a
    // tab. A "Bearer" with nothing after it stays, and so does "my_token", which is neither an
    // access nor a refresh token. In a URL the whole query goes, up to the next blank.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"/services/data/v58.0/ui-api/records/batch/001Q1,001Q2", "/services/data/v58.0/ui-api/records/batch/001Q1,001Q2"},
        {"bearer abc.def", "bearer <redacted>"},
        {"Authorization: BEARER abc", "Authorization: BEARER <redacted>"},
        {"BeArEr\tabc and Bearer", "BeArEr\t<redacted> and Bearer"},
        {"{\"Access_Token\": \"abc\"}", "{\"Access_Token\": \"<redacted>\"}"},
        {"REFRESH_TOKEN=abc&x=1", "REFRESH_TOKEN=<redacted>&x=1"},
        {"my_token=abc", "my_token=abc"},
        {"bearer-less _token", "bearer-less _token"},
        {"https://h/p?access_token=abc Bearer xyz", "https://h/p?<redacted> Bearer <redacted>"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redactSecrets(text), expected) << text;
}

TEST(LoggerTest, SecretsAndBodiesNeverLeaveTheLogger) {
    TemporaryDataRoot root;
    LogRecorder recorder;
    ConsoleCapture::setupDebugConsoleLoggers();
    // Only the query is cut: the fragment "#f" and the full stop after the second address must
    // remain.
    Logger::info("Binary data download redirect: https://a.example/x?sig=SECRET#f -> https://b.example/y.", S::binary,
                 C::download);
    Logger::error("Authorization: Bearer 00Dxx!AQ.token and {\"access_token\":\"abc123\"}", S::bootstrap, C::download);
    // Far beyond the size limit, so the logger must shorten it and note how many bytes were left
    // out.
    Logger::error("Unable to decode: " + std::string(10000, 'x'), S::module, C::download);

    auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kBolt +
                            "[VSDK-binary](download) Binary data download redirect: "
                            "https://a.example/x?<redacted>#f -> https://b.example/y.");
    EXPECT_EQ(lines[1].find("00Dxx"), std::string::npos);
    EXPECT_EQ(lines[1].find("abc123"), std::string::npos);
    EXPECT_NE(lines[1].find("Bearer <redacted>"), std::string::npos);
    // The allowance of 100 bytes covers the line's prefix and the note about the omitted bytes.
    EXPECT_LT(lines[2].size(), Logger::kMaxMessageBytes + 100);
    EXPECT_NE(lines[2].find("more bytes)"), std::string::npos);

    // The capture gets its message separately from the sink's line, so redaction and shortening
    // have to be checked there too.
    for (const auto& log : ConsoleCapture::logLogger()->values()) {
        EXPECT_EQ(log.message.find("SECRET"), std::string::npos);
        EXPECT_EQ(log.message.find("abc123"), std::string::npos);
        EXPECT_LT(log.message.size(), Logger::kMaxMessageBytes + 100);
    }
}

TEST(JSLoggerPluginTest, ScriptCallsBecomeJavaScriptLogsOfTheirLevel) {
    TemporaryDataRoot root;
    LogRecorder recorder;
    ConsoleCapture::setupDebugConsoleLoggers();
    JSLoggerPlugin plugin;
    EXPECT_EQ(plugin.pluginNamespace(), "JSLoggerPlugin");
    outside::cumulex::TestConnection connection(plugin);
    connection.invoke("logInfo", {"i"});
    connection.invoke("logWarning", {"w"});
    connection.invoke("logError", {"M"});
    connection.invoke("logInfo", {""});
    // Not a text: the bridge refuses the call before the plugin runs, and nothing is logged.
    EXPECT_THROW(connection.invoke("logError", {42}), outside::cumulex::CumulexError);

    auto logs = ConsoleCapture::logLogger()->values();
    // Four calls carried a text; the refused call with 42 left no entry.
    ASSERT_EQ(logs.size(), 4u);
    EXPECT_EQ(logs[0].level, LogLevel::info);
    EXPECT_EQ(logs[1].level, LogLevel::warning);
    EXPECT_EQ(logs[2].message, "M");
    EXPECT_EQ(logs[2].level, LogLevel::error);
    EXPECT_EQ(logs[2].subsystem, S::unspecified);
    EXPECT_EQ(logs[2].category, C::js);
    // An unspecified subsystem shows as empty brackets in a captured log's description, whereas
    // the sink's line prints "[VSDK]".
    EXPECT_EQ(logs[2].description(), logs[2].timestamp() + " " + kBolt + kCollision + "[](js) M");
    EXPECT_EQ(logs[3].message, "");
    EXPECT_EQ(recorder.lines()[3], kBolt + "[VSDK](js) ");
}

}  // namespace
}  // namespace corvessa
