// The stall probe: the delay of a block queued on the main queue counts from when it was posted or from the
// latest reset, whichever came later, so a stall that begins while an older block waits is still seen.
#include "TestSupport/HostRunner/StallProbe.h"

#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using platform::dispatch::MainQueue;

// A probe that posts one block at once and the next only an hour after that one ran: the tests decide
// when the main queue runs it.
constexpr std::chrono::milliseconds kOneBlock = std::chrono::hours(1);
constexpr auto kStall = 100ms;

void waitForTheProbesBlock() {
    while (MainQueue::pendingCount() == 0) std::this_thread::yield();
}

double seconds(std::chrono::milliseconds duration) { return std::chrono::duration<double>(duration).count(); }

TEST(StallProbeTest, AStallAfterAResetCountsForABlockPostedBeforeIt) {
    StallProbe probe(kOneBlock);
    waitForTheProbesBlock();
    probe.reset();
    std::this_thread::sleep_for(kStall);
    MainQueue::drain();
    EXPECT_GE(probe.longestSeconds(), seconds(kStall));
}

TEST(StallProbeTest, TheWaitBeforeAResetIsForgotten) {
    StallProbe probe(kOneBlock);
    waitForTheProbesBlock();
    std::this_thread::sleep_for(3 * kStall);
    probe.reset();
    MainQueue::drain();
    EXPECT_LT(probe.longestSeconds(), seconds(3 * kStall));
}

TEST(StallProbeTest, IgnoredWorkIsForgottenAndWhatFollowsItCounts) {
    StallProbe probe(kOneBlock);
    waitForTheProbesBlock();
    probe.ignore([] { std::this_thread::sleep_for(3 * kStall); });
    EXPECT_EQ(probe.longestSeconds(), 0.0);
    std::this_thread::sleep_for(kStall);
    MainQueue::drain();
    EXPECT_GE(probe.longestSeconds(), seconds(kStall));
    EXPECT_LT(probe.longestSeconds(), seconds(3 * kStall));
}

TEST(StallProbeTest, ABlockStillQueuedWhenTheProbeEndsRunsHarmlessly) {
    {
        StallProbe probe(kOneBlock);
        waitForTheProbesBlock();
    }
    EXPECT_EQ(MainQueue::drain(), 1u);
}

}  // namespace
}  // namespace testsupport
