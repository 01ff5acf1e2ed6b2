#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Outside/Observability/Bridge/ObservabilityPlugin.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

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
    connection.invoke("collect", {JSON("not a record")});
    connection.invoke("idle", {1700000000123.5});

    EXPECT_EQ(session->collectedRecords(), (std::vector<JSON>{JSON{{"name", "pageView"}, {"duration", 12}}}));
    EXPECT_EQ(idles, (std::vector<double>{1700000000123.5}));
    EXPECT_EQ(plugin.pluginNamespace(), "ObservabilityPlugin");
}

}  // namespace
}  // namespace outside::observability
