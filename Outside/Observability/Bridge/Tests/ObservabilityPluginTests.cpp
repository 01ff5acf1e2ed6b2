/*
 * Calls the plugin's two script methods and checks what reaches an in-memory session and the idle
 * callback. The first test invokes them over a test connection; the second runs script in a real
 * context, to find which nesting depths still arrive.
 */
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Outside/Observability/Bridge/ObservabilityPlugin.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace outside::observability {
namespace {

using platform::foundation::JSON;

TEST(ObservabilityPluginTest, RecordsReachTheCollectorAndIdleTimestampsTheCallback) {
    auto session = InMemoryInstrumentedSession::make();
    std::vector<double> idles;
    ObservabilityPlugin plugin(session->collector(), session, [&](double timestamp) { idles.push_back(timestamp); });
    cumulex::TestConnection connection(plugin);

    connection.invoke("collect", {JSON{{"name", "pageView"}, {"duration", 12}}});
    // A JSON string is not an object, so the plugin drops it and only the first record is expected
    // below.
    connection.invoke("collect", {JSON("not a record")});
    connection.invoke("idle", {1700000000123.5});

    EXPECT_EQ(session->collectedRecords(), (std::vector<JSON>{JSON{{"name", "pageView"}, {"duration", 12}}}));
    EXPECT_EQ(idles, (std::vector<double>{1700000000123.5}));
    EXPECT_EQ(plugin.pluginNamespace(), "ObservabilityPlugin");
}

TEST(ObservabilityPluginTest, ScriptRecordsNestedUpToTheParseLimitArriveAndDeeperOnesAreRefused) {
    using platform::foundation::kMaxJSONDepth;
    auto session = InMemoryInstrumentedSession::make();
    auto context = platform::script::ScriptContext::create("test.observability-bridge");
    auto bridge = cumulex::BridgeBuilder::createBridge(
        context, {std::make_shared<ObservabilityPlugin>(session->collector(), session, [](double) {})});
    // One level below the limit, the limit itself, one above it, and far beyond it.
    for (std::size_t depth : {kMaxJSONDepth - 1, kMaxJSONDepth, kMaxJSONDepth + 1, std::size_t{100000}}) {
        context->queue()->sync([&] {
            // The record starts as {}, which is already one level, so the loop begins at 1: depth
            // 3 builds {k: {k: {}}}. The outer braces keep the name local to each script, and the
            // catch lets a refused record pass without ending the test.
            context->evaluate("{ let record = {}; for (let i = 1; i < " + std::to_string(depth) +
                                  "; i++) record = {k: record};"
                                  "try { __cumulex.plugins.ObservabilityPlugin.collect(record); } catch (e) {} }",
                              "collect-test.js");
        });
    }
    // Builds the same shape as text: depth - 1 wrappers around the innermost {}.
    const auto record = [](std::size_t depth) { return testsupport::nestedJSON(depth - 1, R"({"k":)", "}", "{}"); };
    const auto collected = session->collectedRecords();
    // Stops the test before the indexing below if a record is missing.
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0], JSON::parse(record(kMaxJSONDepth - 1)));
    EXPECT_EQ(collected[1], JSON::parse(record(kMaxJSONDepth)));
}

}  // namespace
}  // namespace outside::observability
