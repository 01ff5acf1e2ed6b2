#include "Outside/Observability/GdprSanitizing.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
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

TEST(GdprSanitizingTest, RemovesAddressesAndLongNumbers) {
    EXPECT_EQ(gdprSanitized("https://h.example/u/jane.doe@example.com/x?phone=491701234567&id=42"),
              "https://h.example/u/<email>/x?phone=<number>&id=42");
    EXPECT_EQ(gdprSanitized("/services/data/v58.0/sobjects"), "/services/data/v58.0/sobjects");
}

}  // namespace
}  // namespace outside::observability
