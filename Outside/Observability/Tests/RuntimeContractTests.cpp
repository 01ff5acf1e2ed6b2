#include "Outside/Observability/GdprSanitizing.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_Http.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleInvalidation.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ResourceDownload.pb.h"

#include <gtest/gtest.h>

namespace outside::observability {
namespace {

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
    EXPECT_EQ(child->headerFields().at("X-Trace-Id"), root->context()->traceId);
    EXPECT_NE(child->headerFields().at("X-Activity-Id"), root->headerFields().at("X-Activity-Id"));
    Qv_Corvessa_Http http;
    http.set_status_code(404);
    child->recordError(platform::foundation::GenericError("Request error!"));
    child->stop(http);
    child->stop();  // ignored: an activity stops once
    child->recordError(platform::foundation::GenericError("late"));
    root->stop();

    auto records = session->activities();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "ResourceDownload");
    EXPECT_FALSE(records[0].parent);
    ASSERT_EQ(records[0].steps.size(), 2u);
    EXPECT_EQ(records[0].steps[0].detail["url"], "https://h.example/app.js");
    EXPECT_EQ(records[1].ownerType, "InstrumentedHostApp");
    EXPECT_EQ(*records[1].parent, *root->context());
    std::vector<std::string> kinds;
    for (const auto& step : records[1].steps) kinds.push_back(step.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"error", "message", "stop"}));
    EXPECT_EQ(records[1].steps[0].detail, "Request error!");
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

TEST(InMemoryInstrumentedSessionTest, RootActivitiesStartTracesOfTheirOwnAndEndOnce) {
    auto session = InMemoryInstrumentedSession::make();
    auto first = session->startRootActivity("OfflineApp runtime");
    auto second = session->startRootActivity("OfflineApp runtime");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->context()->traceId, second->context()->traceId);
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
    EXPECT_EQ(VelmoraInstrumentation::session("other-key"), second);
    VelmoraInstrumentation::removeSession("other-key");
}

TEST(GdprSanitizingTest, RemovesAddressesAndLongNumbers) {
    EXPECT_EQ(gdprSanitized("https://h.example/u/jane.doe@example.com/x?phone=491701234567&id=42"),
              "https://h.example/u/<email>/x?phone=<number>&id=42");
    EXPECT_EQ(gdprSanitized("/services/data/v58.0/sobjects"), "/services/data/v58.0/sobjects");
}

}  // namespace
}  // namespace outside::observability
