/*
 * Checks the in-memory session, the registry of sessions by key and the text sanitizer. The
 * session tests start activities or record events, then read back what the session kept, including
 * the order of steps and the fields of attached messages. The registry is shared by the whole
 * process, so its test removes the keys it added. The sanitizer is compared with literal results
 * and with two plain regexes.
 */
#include "Outside/Observability/GdprSanitizing.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_Http.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleInvalidation.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ResourceDownload.pb.h"

#include <gtest/gtest.h>

#include <regex>

namespace outside::observability {
namespace {

// Two nested activities from differently named instrumentations must share one trace and be listed
// in the order they started, although the child stops before its parent.
TEST(InMemoryInstrumentedSessionTest, RecordsActivitiesInOrderUnderTheirParents) {
    auto session = InMemoryInstrumentedSession::make();
    auto instrumentation = session->instrumentation("ResourceDownloader");
    EXPECT_EQ(instrumentation, session->instrumentation("ResourceDownloader"));

    auto root = instrumentation->startActivity("ResourceDownload", {});
    Qv_Corvessa_ResourceDownload download;
    download.set_url("https://h.example/app.js");
    root->attach(download);

    auto child = session->instrumentation("InstrumentedHostApp")->startActivity("Http", {root->context()});
    EXPECT_EQ(child->context()->traceId, root->context()->traceId);
    // The trace header is the same for parent and child, while the activity header tells them
    // apart.
    EXPECT_EQ(child->headerFields().at("X-Trace-Id"), root->context()->traceId);
    EXPECT_NE(child->headerFields().at("X-Activity-Id"), root->headerFields().at("X-Activity-Id"));
    Qv_Corvessa_Http http;
    http.set_status_code(404);
    child->recordError(platform::foundation::GenericError("Request error!"));
    // Stopping with a message records two steps, the message and then the stop, so with the error
    // before it the child ends up with three.
    child->stop(http);
    child->stop();  // ignored: an activity stops once
    // An error after the stop must leave no step either; the exact list of kinds below would show
    // a fourth entry.
    child->recordError(platform::foundation::GenericError("late"));
    root->stop();

    auto records = session->activities();
    // ASSERT ends the test here on a wrong count, since the lines below index into the records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "ResourceDownload");
    EXPECT_FALSE(records[0].parent);
    // The attached download message and the stop.
    ASSERT_EQ(records[0].steps.size(), 2u);
    EXPECT_EQ(records[0].steps[0].detail["url"], "https://h.example/app.js");
    EXPECT_EQ(records[1].ownerType, "InstrumentedHostApp");
    EXPECT_EQ(*records[1].parent, *root->context());
    std::vector<std::string> kinds;
    for (const auto& step : records[1].steps) kinds.push_back(step.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"error", "message", "stop"}));
    EXPECT_EQ(records[1].steps[0].detail, "Request error!");
    // Set as status_code, read as statusCode: protobuf's JSON mapping turns field names into
    // lowerCamelCase.
    EXPECT_EQ(records[1].steps[1].detail["statusCode"], 404);
}

TEST(InMemoryInstrumentedSessionTest, RecordsEvents) {
    auto session = InMemoryInstrumentedSession::make();
    Qv_Corvessa_ModuleInvalidation invalidation;
    invalidation.set_name("app/main");
    session->instrumentation("ModuleManagementPlugin")->recordEvent(invalidation, {});
    auto events = session->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].schemaData["name"], "app/main");
}

// Two roots with the same name must still get separate traces, and a second stop must not add a
// step.
TEST(InMemoryInstrumentedSessionTest, RootActivitiesStartTracesOfTheirOwnAndEndOnce) {
    auto session = InMemoryInstrumentedSession::make();
    auto first = session->startRootActivity("OfflineApp runtime");
    auto second = session->startRootActivity("OfflineApp runtime");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->context()->traceId, second->context()->traceId);
    // The context of a root carries a parent activity id, yet its record below has no parent.
    EXPECT_TRUE(first->context()->parentActivityId);
    first->stop();
    first->stop();

    auto records = session->activities();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].ownerType, InMemoryInstrumentedSession::kRootOwnerType);
    EXPECT_EQ(records[0].name, "OfflineApp runtime");
    EXPECT_FALSE(records[0].parent);
    EXPECT_EQ(records[0].context, *first->context());
    EXPECT_TRUE(records[0].stopped);
    EXPECT_EQ(records[0].steps.size(), 1u);
    // An activity that is still running is listed too, marked as not stopped.
    EXPECT_FALSE(records[1].stopped);
}

TEST(VelmoraInstrumentationTest, SessionsByKey) {
    auto first = InMemoryInstrumentedSession::make();
    auto second = InMemoryInstrumentedSession::make();
    EXPECT_FALSE(VelmoraInstrumentation::session("user-key"));
    VelmoraInstrumentation::registerSession("user-key", first);
    VelmoraInstrumentation::registerSession("other-key", second);
    EXPECT_EQ(VelmoraInstrumentation::session("user-key"), first);
    VelmoraInstrumentation::registerSession("user-key", second);
    EXPECT_EQ(VelmoraInstrumentation::session("user-key"), second);
    VelmoraInstrumentation::removeSession("user-key");
    VelmoraInstrumentation::removeSession("unknown");
    EXPECT_FALSE(VelmoraInstrumentation::session("user-key"));
    // Neither replacing nor removing one key may touch the session under another.
    EXPECT_EQ(VelmoraInstrumentation::session("other-key"), second);
    VelmoraInstrumentation::removeSession("other-key");
}

TEST(GdprSanitizingTest, RemovesAddressesAndLongNumbers) {
    // The address match ends at the slashes, which its character classes exclude. The 12-digit
    // phone number is replaced, while the 42 is too short and stays.
    EXPECT_EQ(gdprSanitized("https://h.example/u/jane.doe@example.com/x?phone=491701234567&id=42"),
              "https://h.example/u/<email>/x?phone=<number>&id=42");
    EXPECT_EQ(gdprSanitized("/services/data/v58.0/sobjects"), "/services/data/v58.0/sobjects");
}

// The sanitizer scans for long numbers by hand and skips the address regex when there is no "@"; each
// text must come out as the two regexes alone give it.
TEST(GdprSanitizingTest, GivesWhatTheRegexesGive) {
    const auto byRegexes = [](const std::string& text) {
        static const std::regex email(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
        static const std::regex number(R"([0-9]{9,})");
        return std::regex_replace(std::regex_replace(text, email, "<email>"), number, "<number>");
    };
    const std::string texts[] = {
        "",
        "12345678",
        "123456789",
        "1234567890123",
        "a123456789",
        "123456789b",
        "x12345678y123456789z",
        "123456789.123456789,12345678",
        "/ui-api/records/batch/001Q000000000001,001Q000000000002,001Q00000000003",
        "/records/0010000000000000000000000000000000000001",
        "jane@example.com",
        "jane.doe+x@sub.example.org 491701234567",
        "a@b.c 123456789 @ x@y.zz",
        "user@123456789.com",
        "mail: 123456789@host.example and @@ and a@b",
        "\xC3\xA9 123456789 \xE2\x82\xAC",
    };
    // The text is printed on failure, as the loop alone would not show which one differed.
    for (const auto& text : texts) EXPECT_EQ(gdprSanitized(text), byRegexes(text)) << text;
}

}  // namespace
}  // namespace outside::observability
