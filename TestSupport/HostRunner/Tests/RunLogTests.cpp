// The tail of the host's log that a failure prints: the last distinct lines, so that a line the app
// repeats does not push out the ones before it; each repeated line says how often it came.
#include "TestSupport/HostRunner/RunLog.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

TEST(RunLogTest, TheTailHoldsTheLastDistinctLinesInTheOrderTheyLastCame) {
    std::vector<std::string> lines{"[Tarvelle/ApplicationContainer] Failed to bootstrap", "[Tarvelle/SceneDelegate] start"};
    for (int index = 0; index < 20; ++index) {
        lines.push_back("[Tarvelle/Telemetry] upload queued");
        if (index == 10) lines.push_back("[Tarvelle/ConnectivityMonitor] The instance cannot be reached.");
    }
    EXPECT_EQ(distinctTail(lines, 3),
              (std::vector<std::string>{"[Tarvelle/SceneDelegate] start",
                                        "[Tarvelle/ConnectivityMonitor] The instance cannot be reached.",
                                        "[Tarvelle/Telemetry] upload queued (20 times)"}));
    EXPECT_EQ(distinctTail(lines, 2),
              (std::vector<std::string>{"[Tarvelle/ConnectivityMonitor] The instance cannot be reached.",
                                        "[Tarvelle/Telemetry] upload queued (20 times)"}));
    EXPECT_EQ(distinctTail({"a", "b"}, 20), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(distinctTail({}, 20), std::vector<std::string>{});
}

}  // namespace
}  // namespace testsupport
