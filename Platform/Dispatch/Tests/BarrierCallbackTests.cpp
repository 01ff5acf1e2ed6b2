/*
 * Checks that a barrier gathers one answer per index and completes once, with the answers sorted
 * by index. The first test feeds shuffled answers, from the calling thread or from one thread
 * each, and the second feeds repeated and out-of-range indices, whose reports a RepeatCounter
 * counts.
 */
#include "Platform/Dispatch/BarrierCallback.h"
#include "Platform/Dispatch/Tests/RepeatCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace platform::dispatch {
namespace {

using test::RepeatCounter;

TEST(BarrierCallbackTest, GivesTheAnswersInIndexOrderWhateverTheArrivalOrder) {
    struct Case {
        const char* name;
        std::size_t count;
        bool concurrent;
    };
    const Case cases[] = {
        {"zero answers", 0, false}, {"one answer", 1, false}, {"shuffled", 16, false}, {"from many threads", 64, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> completions{0};
        std::vector<std::string> received;
        BarrierCallback<std::string> barrier(c.count, [&](std::vector<std::string> answers) {
            ++completions;
            received = std::move(answers);
        });
        std::vector<std::size_t> order(c.count);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        std::vector<std::thread> threads;
        // With zero answers this body never runs, so the completion expected below must come
        // without a slot being called.
        for (auto index : order) {
            // Holds in the concurrent case too: of 64 answers at most 63 are on their way when
            // this is checked.
            EXPECT_EQ(completions.load(), 0);
            auto answer = [slot = barrier.slot(index), index] { slot(std::to_string(index)); };
            if (c.concurrent) {
                threads.emplace_back(answer);
            } else {
                answer();
            }
        }
        for (auto& thread : threads) thread.join();
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.count; ++i) expected.push_back(std::to_string(i));
        EXPECT_EQ(completions.load(), 1);
        EXPECT_EQ(received, expected);
    }
}

TEST(BarrierCallbackTest, ARepeatedOrUnknownIndexIsReportedAndDoesNotComplete) {
    RepeatCounter repeats;
    int completions = 0;
    BarrierCallback<int> barrier(2, [&](std::vector<int> answers) {
        ++completions;
        EXPECT_EQ(answers, (std::vector<int>{10, 11}));
    });
    barrier(0, 10);
    // Index 0 keeps its first value, 10; the 99 is reported and dropped.
    barrier(0, 99);
    // With a count of 2 the valid indices are 0 and 1, so 2 is just past the end.
    barrier(2, 99);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(repeats.reports(), 2);
    barrier(1, 11);
    // A repeat after the completion is still reported, as the third, and does not complete again.
    barrier(1, 99);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(repeats.reports(), 3);
}

}  // namespace
}  // namespace platform::dispatch
