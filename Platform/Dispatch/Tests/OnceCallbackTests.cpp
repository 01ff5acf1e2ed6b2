/*
 * Tests that a once-callback's body runs a single time, and that its fallback stands in when the
 * callback is dropped uncalled. The tests count body runs, fallback runs and reported repeats in
 * locals that the lambdas capture by reference. Those locals are declared before the callback,
 * because a fallback runs during the callback's destruction. A RepeatCounter takes over the repeat
 * reporter while it lives, so a second call is counted instead of aborting.
 */
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Dispatch/Tests/RepeatCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace platform::dispatch {
namespace {

using test::RepeatCounter;

TEST(OnceCallbackTest, RunsOnceAndReportsOrToleratesASecondCall) {
    struct Case {
        RepeatPolicy policy;
        int expectedReports;
    };
    const Case cases[] = {{RepeatPolicy::report, 1}, {RepeatPolicy::tolerate, 0}};
    for (const auto& c : cases) {
        RepeatCounter repeats;
        std::vector<int> seen;
        OnceCallback<void(int)> callback([&](int value) { seen.push_back(value); }, c.policy);
        callback(1);
        callback(2);
        EXPECT_EQ(seen, std::vector<int>{1});
        EXPECT_EQ(repeats.reports(), c.expectedReports);
    }
}

TEST(OnceCallbackTest, ExactlyOneOfEightThreadsWins) {
    RepeatCounter repeats;
    std::atomic<int> runs{0};
    std::atomic<int> winner{-1};
    // The seven losing calls are expected, so the policy tolerates them and the report count stays
    // 0.
    auto shared = OnceCallback<void(int)>(
                      [&](int thread) {
                          ++runs;
                          winner = thread;
                      },
                      RepeatPolicy::tolerate)
                      .share();
    // Holds the threads back until all eight exist; otherwise the first could finish its call
    // before the last is created.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([copy = shared, &go, i] {
            while (!go.load()) std::this_thread::yield();
            copy(i);
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_GE(winner.load(), 0);
    EXPECT_EQ(repeats.reports(), 0);
}

TEST(OnceCallbackTest, FallbackRunsOnlyWhenTheLastHolderLetsGoUncalled) {
    struct Case {
        const char* name;
        bool call;
        bool shareFirst;
        int expectedFallbacks;
    };
    const Case cases[] = {{"uncalled", false, false, 1},
                          {"called", true, false, 0},
                          {"shared, uncalled", false, true, 1},
                          {"shared, called", true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        int fallbacks = 0;
        {
            OnceCallback<void()> callback([&] { ++calls; }, [&] { ++fallbacks; });
            if (c.shareFirst) {
                auto first = std::move(callback).share();
                auto second = first;
                // Drops one of two copies. In the "shared, uncalled" case the fallback must wait
                // until `second` goes at the end of this branch.
                first = {};
                EXPECT_EQ(fallbacks, 0) << "a copy is still held";
                if (c.call) second();
            } else if (c.call) {
                callback();
            }
        }
        EXPECT_EQ(calls, c.call ? 1 : 0);
        EXPECT_EQ(fallbacks, c.expectedFallbacks);
    }
}

TEST(OnceCallbackTest, MovingCarriesTheCallAndLeavesAnEmptyCallback) {
    RepeatCounter repeats;
    int calls = 0;
    int fallbacks = 0;
    // The body adds the pointed-to value, so a total of 1 at the end also shows that the 10 passed
    // to the emptied source never arrived.
    OnceCallback<void(std::unique_ptr<int>)> source([&](std::unique_ptr<int> value) { calls += *value; },
                                                    [&] { ++fallbacks; });
    OnceCallback<void(std::unique_ptr<int>)> target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_TRUE(target);
    source(std::make_unique<int>(10));  // empty: nothing runs, nothing is reported
    EXPECT_EQ(calls, 0);

    OnceCallback<void(std::unique_ptr<int>)> assigned;
    assigned = std::move(target);
    EXPECT_EQ(fallbacks, 0) << "a move is not a drop";
    assigned(std::make_unique<int>(1));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(repeats.reports(), 0);
    // Drops a callback that was already called, so its fallback must stay unrun.
    assigned = {};
    EXPECT_EQ(fallbacks, 0);
}

}  // namespace
}  // namespace platform::dispatch
