/*
 * Runs the logger against an in-memory session and checks the events and activities recorded
 * there. The logger reports on a serial queue owned by the fixture, so a test makes its calls,
 * flushes that queue and only then reads the session. The number parser is static and is tested at
 * the end without the fixture.
 */
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"
#include "Wrenmoor/CumulexO11YLogger.h"

#include "Platform/Dispatch/DispatchSemaphore.h"

#include <gtest/gtest.h>

namespace wrenmoor {
namespace {

using evrander::CumulexLogLevel;
using outside::observability::InMemoryInstrumentedSession;
using platform::foundation::JSON;

// Fixed texts, so that the recorded error can be predicted exactly: "Broke [UNKNOWN_REASON]".
class Failure : public evrander::CumulexPluginFailure {
public:
    std::string code() const override { return "UNKNOWN_REASON"; }
    std::string message() const override { return "Broke"; }
};

class CumulexO11YLoggerTest : public ::testing::Test {
protected:
    // A synchronous block on a serial queue runs after the blocks queued before it, so when this
    // empty one returns the earlier reports are done.
    void flush() {
        queue->sync([] {});
    }

    // Flushes by itself, so callers can read the result straight after logging.
    std::vector<JSON> loggedMessages() {
        flush();
        std::vector<JSON> messages;
        for (const auto& event : session->events()) messages.push_back(event.schemaData);
        return messages;
    }

    std::shared_ptr<InMemoryInstrumentedSession> session = InMemoryInstrumentedSession::make();
    // Serial, unlike the logger's default background queue, so that reports keep their order and
    // flush() can wait for them.
    std::shared_ptr<platform::dispatch::DispatchQueue> queue =
        platform::dispatch::DispatchQueue::makeSerial("test.o11y");
    // Declared after the session and the queue because its initializer uses both, and members are
    // initialized in order of declaration.
    std::shared_ptr<CumulexO11YLogger> logger =
        std::make_shared<CumulexO11YLogger>(session, CumulexLogLevel::WARNING, queue);
};

// Of the four lines two survive: INFO is more verbose than the fixture's WARNING level, and
// UnknownPlugin has no schema message. WARNING itself still passes, so the level is inclusive.
TEST_F(CumulexO11YLoggerTest, LogLinesWithinTheLevelBecomeThePluginsMessage) {
    logger->log("GeofencingService", "2.2.0", "Task", "too verbose", CumulexLogLevel::INFO);
    logger->log("GeofencingService", "2.2.0", "Task", "Scan failed", CumulexLogLevel::ERROR);
    logger->log("UnknownPlugin", "1", "Task", "dropped", CumulexLogLevel::ERROR);
    logger->log("BarcodeScanner", "1.0", "Scan", "careful", CumulexLogLevel::WARNING);
    auto messages = loggedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["@type"], "outside.observability.Qv_Cumulex_GeofencingService");
    EXPECT_EQ(messages[0]["message"], "ERROR-Scan failed");
    EXPECT_EQ(messages[0]["pluginVersion"], "2.2.0");
    EXPECT_EQ(messages[0]["taskName"], "Task");
    EXPECT_EQ(messages[1]["message"], "WARNING-careful");
    // A log line carries no barcode type, so the field keeps its empty default.
    EXPECT_EQ(messages[1]["barcodeType"], "");
}

TEST_F(CumulexO11YLoggerTest, WithoutSessionNothingIsRecorded) {
    auto silent = std::make_shared<CumulexO11YLogger>(nullptr, CumulexLogLevel::DEBUG, queue);
    silent->log("GeofencingService", "2.2.0", "Task", "line", CumulexLogLevel::ERROR);
    silent->cumulexTaskStarted("GeofencingService", "2.2.0", "Task");
    silent->cumulexTaskEnded("GeofencingService", "2.2.0", "Task", std::nullopt, nullptr);
    // Lets the earlier reports run while the session is still absent; otherwise the session set
    // next could be in place before they run.
    flush();
    silent->setInstrumentedSession(session);
    // The start came before there was a session, so this end finds no activity to finish, although
    // a session now exists.
    silent->cumulexTaskEnded("GeofencingService", "2.2.0", "Task", std::nullopt, nullptr);
    flush();
    EXPECT_TRUE(session->events().empty());
    EXPECT_TRUE(session->activities().empty());
}

// Two tasks of the same plugin and version overlap here; they differ only in task name, which is
// enough to keep their activities apart.
TEST_F(CumulexO11YLoggerTest, TaskEndsTheActivityWithItsResultsOrItsFailure) {
    logger->cumulexTaskStarted("GeofencingService", "2.2.0", "StartMonitoringGeofence");
    logger->cumulexTaskStarted("GeofencingService", "2.2.0", "StopMonitoringGeofence");
    logger->cumulexTaskEnded("GeofencingService", "2.2.0", "StartMonitoringGeofence", JSON{{"item_count", 3}}, nullptr);
    logger->cumulexTaskEnded("GeofencingService", "2.2.0", "StopMonitoringGeofence", std::nullopt,
                             std::make_shared<Failure>());
    // The task has already ended, so this second end must add nothing; the exact list of step
    // kinds below would show extra steps.
    logger->cumulexTaskEnded("GeofencingService", "2.2.0", "StopMonitoringGeofence", std::nullopt, nullptr);
    flush();
    auto activities = session->activities();
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(activities[0].name, "StartMonitoringGeofence");
    EXPECT_TRUE(activities[0].stopped);
    // One step fewer than the failed task's three, as no error is recorded without a failure.
    ASSERT_EQ(activities[0].steps.size(), 2u);
    EXPECT_EQ(activities[0].steps[0].detail["itemCount"], 3);
    EXPECT_EQ(activities[0].steps[0].detail["message"], "");

    std::vector<std::string> kinds;
    for (const auto& step : activities[1].steps) kinds.push_back(step.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"message", "error", "stop"}));
    EXPECT_EQ(activities[1].steps[1].detail, "Broke [UNKNOWN_REASON]");
}

TEST_F(CumulexO11YLoggerTest, SecondStartAbandonsTheFirstAndUnknownPluginsAreNotEnded) {
    logger->cumulexTaskStarted("NFCService", "1", "Read");
    logger->cumulexTaskStarted("NFCService", "1", "Read");
    // The end goes to the second activity, the one now stored for this task. The count is given as
    // text and must arrive as the number 7.
    logger->cumulexTaskEnded("NFCService", "1", "Read", JSON{{"item_count", "7"}}, nullptr);
    logger->cumulexTaskStarted("SomeoneElse", "1", "Task");
    logger->cumulexTaskEnded("SomeoneElse", "1", "Task", std::nullopt, nullptr);
    flush();
    auto activities = session->activities();
    ASSERT_EQ(activities.size(), 3u);
    EXPECT_FALSE(activities[0].stopped);
    EXPECT_TRUE(activities[1].stopped);
    EXPECT_EQ(activities[1].steps[0].detail["itemCount"], 7);
    EXPECT_FALSE(activities[2].stopped);
}

// The number 5 is not converted to "5" but leaves the field empty, while the text "qr" is taken
// over. The same task can be started again once it has ended.
TEST_F(CumulexO11YLoggerTest, BarcodeTypeMustBeText) {
    logger->cumulexTaskStarted("BarcodeScanner", "1", "Scan");
    logger->cumulexTaskEnded("BarcodeScanner", "1", "Scan", JSON{{"barcode_type", 5}}, nullptr);
    logger->cumulexTaskStarted("BarcodeScanner", "1", "Scan");
    logger->cumulexTaskEnded("BarcodeScanner", "1", "Scan", JSON{{"barcode_type", "qr"}}, nullptr);
    flush();
    auto activities = session->activities();
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(activities[0].steps[0].detail["barcodeType"], "");
    EXPECT_EQ(activities[1].steps[0].detail["barcodeType"], "qr");
}

TEST_F(CumulexO11YLoggerTest, ReleasedLoggerNeverEndsTheActivity) {
    auto blocker = std::make_shared<platform::dispatch::DispatchSemaphore>(0);
    // Occupies the serial queue, so that work queued by the calls below cannot run before the
    // logger is released.
    queue->async([blocker] { blocker->wait(); });
    logger->cumulexTaskStarted("GeofencingService", "2.2.0", "Task");
    logger->cumulexTaskEnded("GeofencingService", "2.2.0", "Task", std::nullopt, nullptr);
    // Drops the fixture's reference before the semaphore is signalled. In the other order the
    // queued end could still find the logger alive and stop the activity.
    logger.reset();
    blocker->signal();
    flush();
    ASSERT_EQ(session->activities().size(), 1u);
    EXPECT_FALSE(session->activities()[0].stopped);
}

// 4294967295 is the largest 32-bit value; one more must give nothing rather than wrap round to 0.
// The boolean true must not count as 1.
TEST(CumulexO11YLoggerGetIntTest, ParsesUnsignedThirtyTwoBitNumbers) {
    const std::pair<JSON, std::optional<std::uint32_t>> cases[] = {
        {3, 3u},
        {"3", 3u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {-1, std::nullopt},
        {"-1", std::nullopt},
        {2.5, std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {true, std::nullopt},
        {JSON::array(), std::nullopt},
    };
    // The dumped value tells which row failed, as the loop gives every row the same source line.
    for (const auto& [value, expected] : cases) EXPECT_EQ(CumulexO11YLogger::getInt(value), expected) << value.dump();
    EXPECT_FALSE(CumulexO11YLogger::getInt(std::nullopt));
}

}  // namespace
}  // namespace wrenmoor
