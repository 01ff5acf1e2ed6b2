/*
 * Checks the console's two kinds of record, tasks and log entries, without a screen: the text they
 * give to readers and their JSON form. Where a duration matters, a task is made against a manual
 * clock, the clock is moved, and only then is the task ended. Both kinds go through toJSON and
 * fromJSON and are compared with the original. Decoding is then tried with required members taken
 * out, which has to throw.
 */
#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;
using platform::foundation::ManualClock;
using testing::kBolt;

TEST(ConsoleTaskTest, DurationText) {
    struct Case {
        std::optional<double> elapsedSeconds;  // nothing: never ended
        std::string expected;
    };
    // Zero and negative times both give a bare "0". Anything above zero is rounded to whole
    // milliseconds and keeps its unit: 0.0004 s is 0.4 ms and gives "0ms", while 0.0006 s is 0.6
    // ms and gives "1ms".
    const std::vector<Case> cases = {
        {std::nullopt, "never ended"},
        {0.0, "0"},
        {-1.0, "0"},
        {0.0004, "0ms"},
        {0.0006, "1ms"},
        {1.5, "1500ms"},
        {1.2344, "1234ms"},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        auto task = ConsoleTask::make(ConsoleTask::Name::downloadManifest, clock);
        if (c.elapsedSeconds) {
            // The start time was taken when the task was made, so the clock moves only afterwards.
            // The case of -1 sets it back to before the start.
            clock.setNow(clock.now().addingSeconds(*c.elapsedSeconds));
            task->end();
        }
        EXPECT_EQ(task->duration(), c.expected);
    }
}

TEST(ConsoleTaskTest, EncodesOnlyWhatIsSetAndRoundTripsTheTree) {
    ManualClock clock(Date::fromSecondsSinceReferenceDate(1000.25));
    auto root = ConsoleTask::make(ConsoleTask::Name::updateAppData, clock);
    JSON bare = root->toJSON();
    // Just the id, name and start time are written. An end time, error, note or child list that
    // was never set leaves no member behind.
    EXPECT_EQ(bare.size(), 3u);
    EXPECT_EQ(bare["name"], "Update App Data");
    EXPECT_DOUBLE_EQ(bare["startTime"].get<double>(), 1000.25);
    EXPECT_EQ(bare["id"], root->id().uuidString());

    auto first = ConsoleTask::make(ConsoleTask::Name::checkManifestChanges, clock);
    auto second = ConsoleTask::make(ConsoleTask::Name::checkModules, clock);
    root->addChildTask(first);
    ASSERT_EQ(root->childTasks()->size(), 1u);
    root->addChildTask(second);
    second->setError("Request error!");
    root->setNote("page ref count: 3");
    // Only the root is ended, two seconds after its start, so the tree that makes the round trip
    // holds finished and unfinished tasks together.
    clock.advanceSeconds(2);
    root->end();

    auto decoded = ConsoleTask::fromJSON(root->toJSON());
    EXPECT_EQ(*decoded, *root);
    EXPECT_EQ(decoded->note(), "page ref count: 3");
    EXPECT_EQ(decoded->duration(), "2000ms");
    auto children = decoded->childTasks();
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 2u);
    EXPECT_EQ((*children)[0]->name(), "Check Manifest Changes");
    EXPECT_EQ((*children)[1]->name(), "Check Modules");
    EXPECT_EQ((*children)[1]->error(), "Request error!");
    // A task without children decodes to no list at all, not to an empty one.
    EXPECT_FALSE((*children)[0]->childTasks());
}

TEST(ConsoleTaskTest, SuccessAndIdentity) {
    auto task = ConsoleTask::make(ConsoleTask::Name::generateHTML);
    EXPECT_TRUE(task->isSuccess());
    // Success depends on whether an error is set, not on its text, so even an empty error counts
    // as a failure.
    task->setError("");
    EXPECT_FALSE(task->isSuccess());
    // Sharing a name does not make two tasks equal.
    EXPECT_FALSE(*ConsoleTask::make("same") == *ConsoleTask::make("same"));
}

TEST(ConsoleTaskTest, DecodingFailsWithoutRequiredMembers) {
    JSON valid = ConsoleTask::make("t")->toJSON();
    for (const char* key : {"id", "name", "startTime"}) {
        JSON broken = valid;
        broken.erase(key);
        EXPECT_THROW(ConsoleTask::fromJSON(broken), JSON::exception) << key;
    }
    JSON badChild = valid;
    // The child lacks an id and a start time. One bad child makes the whole tree fail to decode;
    // it is not skipped.
    badChild["childTasks"] = JSON::array({JSON{{"name", "x"}}});
    EXPECT_THROW(ConsoleTask::fromJSON(badChild), JSON::exception);
}

TEST(ConsoleLogTest, Description) {
    ConsoleLog plain("hello", LogLevel::info, Logger::Subsystem::unspecified, Logger::Category::unspecified);
    // An unspecified subsystem leaves empty brackets, an unspecified category drops its
    // parentheses altogether, and the info level adds no sign.
    EXPECT_EQ(plain.description(), plain.timestamp() + " " + kBolt + "[] hello");
    ConsoleLog warning("m", LogLevel::warning, Logger::Subsystem::module, Logger::Category::download);
    EXPECT_EQ(warning.description(), warning.timestamp() + " " + kBolt + "\u26A0\uFE0F[module](download) m");
    ConsoleLog error("boom", LogLevel::error, Logger::Subsystem::binary, Logger::Category::unspecified);
    EXPECT_EQ(error.description(), error.timestamp() + " " + kBolt + "\U0001F4A5[binary] boom");
}

TEST(ConsoleLogTest, JSONRoundTripAndStrictDecoding) {
    ConsoleLog log("text", LogLevel::warning, Logger::Subsystem::mhc, Logger::Category::performance);
    JSON json = log.toJSON();
    EXPECT_EQ(json["level"], "warning");
    EXPECT_EQ(json["subsystem"], "mhc");
    EXPECT_EQ(json["category"], "performance");
    EXPECT_EQ(ConsoleLog::fromJSON(json), log);

    JSON debugLevel = json;
    // An unknown level name is refused, with no fallback to a known level.
    debugLevel["level"] = "debug";
    EXPECT_THROW(ConsoleLog::fromJSON(debugLevel), JSON::exception);
    // Unlike a task, a log entry has no optional members among these six: taking out any one of
    // them has to throw.
    for (const char* key : {"id", "message", "level", "date", "subsystem", "category"}) {
        JSON broken = json;
        broken.erase(key);
        EXPECT_THROW(ConsoleLog::fromJSON(broken), JSON::exception) << key;
    }
}

}  // namespace
}  // namespace corvessa
