/*
 * Exercises MainLoop without a web view: the tests post blocks to the process-wide main queue and
 * let runUntil() drain it. The blocks capture the test's locals by reference, so a test runs the
 * loop until its blocks are done before it returns. The 10 s limits only bound a failing run; a
 * passing one ends as soon as its condition holds.
 */
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Web/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform::web {
namespace {

using dispatch::DispatchQueue;
using dispatch::MainQueue;
using namespace std::chrono_literals;

TEST(MainLoopTests, BlocksPostedFromOtherThreadsRunInOrderOnTheMainThread) {
    MainLoop loop;
    std::vector<int> order;
    std::atomic<bool> allOnMain{true};
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i) {
            DispatchQueue::main()->async([&, i] {
                // One block on the wrong thread or queue makes the flag false for good.
                allOnMain = allOnMain && MainQueue::isMainThread() && DispatchQueue::main()->isCurrent();
                order.push_back(i);
            });
        }
    });
    poster.join();
    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 50; }, 10s));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(MainLoopTests, BlocksPostedBeforeTheLoopWasMadeRun) {
    bool ran = false;
    // No wake-up handler is installed yet; the MainLoop constructor finds the waiting block and
    // schedules the drain.
    DispatchQueue::main()->async([&] { ran = true; });
    MainLoop loop;
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 10s));
}

TEST(MainLoopTests, BlocksPostedByBlocksRun) {
    MainLoop loop;
    bool inner = false;
    DispatchQueue::main()->async([&] { DispatchQueue::main()->async([&] { inner = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return inner; }, 10s));
}

TEST(MainLoopTests, ReturnsFalseWhenTheConditionNeverHolds) {
    MainLoop loop;
    // Nothing is posted here, so the safety timer is what ends the blocking iteration.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 20ms));
}

TEST(MainLoopTests, ConditionAlreadyTrueReturnsAtOnce) {
    MainLoop loop;
    EXPECT_TRUE(loop.runUntil([] { return true; }, 10s));
}

TEST(MainLoopTests, ThrowingBlockIsRethrownAndTheBlocksAfterItRunNextTime) {
    MainLoop loop;
    bool after = false;
    DispatchQueue::main()->async([] { throw std::runtime_error("block failed"); });
    DispatchQueue::main()->async([&] { after = true; });
    // The exception leaves runUntil() before the predicate is asked again; the drain rescheduled
    // for the second block serves the next run.
    EXPECT_THROW(loop.runUntil([&] { return after; }, 10s), std::runtime_error);
    EXPECT_TRUE(loop.runUntil([&] { return after; }, 10s));
}

TEST(MainLoopTests, RunningInsideAMainQueueBlockIsRefused) {
    MainLoop loop;
    bool refused = false;
    DispatchQueue::main()->async([&] {
        // Caught inside the block: an escaping exception would come out of the outer runUntil()
        // instead.
        try {
            loop.runUntil([] { return true; }, 10ms);
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    EXPECT_TRUE(loop.runUntil([&] { return refused; }, 10s));
}

}  // namespace
}  // namespace platform::web
