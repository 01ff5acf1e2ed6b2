// The stall probe: the delay of a block queued on the main queue counts from when it was posted or from the
// latest reset, whichever came later, so a stall that begins while an older block waits is still seen. The
// probe reads a clock the test moves, so every delay is the one the test made.
#include "TestSupport/HostRunner/StallProbe.h"

#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using platform::dispatch::MainQueue;

// A probe that posts one block at once and the next only an hour after that one ran: the tests decide
// when the main queue runs it.
constexpr std::chrono::milliseconds kOneBlock = std::chrono::hours(1);

// A clock that moves only when the test moves it; read from the probe's thread too.
class TestClock {
public:
    StallProbe::Clock::time_point now() const { return StallProbe::Clock::time_point(StallProbe::Clock::duration(at_)); }
    void advance(std::chrono::milliseconds by) { at_ += std::chrono::duration_cast<StallProbe::Clock::duration>(by).count(); }
    StallProbe::Now reader() const {
        return [this] { return now(); };
    }

private:
    std::atomic<StallProbe::Clock::rep> at_{0};
};

void waitForTheProbesBlock() {
    while (MainQueue::pendingCount() == 0) std::this_thread::yield();
}

double seconds(std::chrono::milliseconds duration) { return std::chrono::duration<double>(duration).count(); }

TEST(StallProbeTest, AStallAfterAResetCountsForABlockPostedBeforeIt) {
    TestClock clock;
    StallProbe probe(kOneBlock, clock.reader());
    waitForTheProbesBlock();
    clock.advance(1s);
    probe.reset();
    clock.advance(100ms);
    MainQueue::drain();
    EXPECT_DOUBLE_EQ(probe.longestSeconds(), seconds(100ms));
}

TEST(StallProbeTest, TheWaitBeforeAResetIsForgotten) {
    TestClock clock;
    StallProbe probe(kOneBlock, clock.reader());
    waitForTheProbesBlock();
    clock.advance(300ms);
    probe.reset();
    clock.advance(20ms);
    MainQueue::drain();
    EXPECT_DOUBLE_EQ(probe.longestSeconds(), seconds(20ms));
}

TEST(StallProbeTest, IgnoredWorkIsForgottenAndWhatFollowsItCounts) {
    TestClock clock;
    StallProbe probe(kOneBlock, clock.reader());
    waitForTheProbesBlock();
    probe.ignore([&] { clock.advance(300ms); });
    EXPECT_EQ(probe.longestSeconds(), 0.0);
    clock.advance(100ms);
    MainQueue::drain();
    EXPECT_DOUBLE_EQ(probe.longestSeconds(), seconds(100ms));
}

TEST(StallProbeTest, IgnoredWorkKeepsTheLongestDelaySeenBeforeIt) {
    TestClock clock;
    {
        // A block after every one that ran, so that a second one waits while the work runs.
        StallProbe probe(0ms, clock.reader());
        waitForTheProbesBlock();
        clock.advance(200ms);
        MainQueue::drain();
        waitForTheProbesBlock();
        probe.ignore([&] { clock.advance(300ms); });
        EXPECT_DOUBLE_EQ(probe.longestSeconds(), seconds(200ms));
        clock.advance(50ms);
        MainQueue::drain();
        EXPECT_DOUBLE_EQ(probe.longestSeconds(), seconds(200ms));
    }
    MainQueue::drain();  // the block posted last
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
