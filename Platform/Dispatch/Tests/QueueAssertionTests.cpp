/*
 * Tests the assertions by which a function demands to be called on a given queue. Two small
 * functions state such a contract and return 1, so that a result of 1 shows that the check let the
 * call through. The tests call them from blocks of the right queue, then from outside it. A build
 * without NDEBUG expects the process to die there with a message; a build with it expects the
 * calls to return.
 */
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Dispatch/Tests/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace platform::dispatch {
namespace {

using test::Signal;

// Functions with a queue contract, as library code states one.
int requireQueue(const DispatchQueue& queue) {
    DISPATCH_ASSERT_ON_QUEUE(queue);
    return 1;
}

int requireMainQueue() {
    DISPATCH_ASSERT_ON_MAIN_QUEUE();
    return 1;
}

class QueueAssertionTest : public ::testing::Test {
protected:
    // The threadsafe style runs each death test in a freshly executed copy of the test program
    // rather than a bare fork, which matters because queues may already have started threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // Runs whatever a test left on the main queue, so that it does not leak into the next test.
    void TearDown() override { MainQueue::drain(); }

    std::shared_ptr<DispatchQueue> owner = DispatchQueue::makeSerial("com.quorvane.test.owner");
    std::shared_ptr<DispatchQueue> stranger = DispatchQueue::makeSerial("com.quorvane.test.stranger");
};

TEST_F(QueueAssertionTest, HoldsInsideTheQueuesBlocks) {
    EXPECT_EQ(owner->sync([&] { return requireQueue(*owner); }), 1);
    // A sync onto another queue from a block of the owner still holds the owner.
    EXPECT_EQ(owner->sync([&] { return stranger->sync([&] { return requireQueue(*owner); }); }), 1);

    std::atomic<int> fromAsync{0};
    Signal done;
    owner->async([&] {
        fromAsync = requireQueue(*owner);
        done.raise();
    });
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(fromAsync.load(), 1);

    auto concurrent = DispatchQueue::makeConcurrent("com.quorvane.test.concurrent-owner");
    EXPECT_EQ(concurrent->sync([&] { return requireQueue(*concurrent); }), 1);
    EXPECT_EQ(concurrent->syncBarrier([&] { return requireQueue(*concurrent); }), 1);
}

TEST_F(QueueAssertionTest, HoldsOnTheMainQueueWhileItDrains) {
    int fromMain = 0;
    // Both checks pass on the main queue, 1 + 1, hence the 2 expected below.
    DispatchQueue::main()->async([&] { fromMain = requireMainQueue() + requireQueue(*DispatchQueue::main()); });
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(fromMain, 2);
}

#ifndef NDEBUG

TEST_F(QueueAssertionTest, AbortsOffTheQueueNamingTheFunctionAndTheQueue) {
    EXPECT_DEATH(requireQueue(*owner), "requireQueue.*\"com\\.quorvane\\.test\\.owner\".*on no queue");
    // Here the caller is on a queue, but the wrong one: the message names the queue demanded and
    // then the one the caller is on.
    EXPECT_DEATH(stranger->sync([&] { requireQueue(*owner); }),
                 "requireQueue.*\"com\\.quorvane\\.test\\.owner\".*on \"com\\.quorvane\\.test\\.stranger\"");
}

TEST_F(QueueAssertionTest, AbortsOutsideAMainQueueBlock) {
    // The thread that drains the main queue counts only while it runs a main-queue block.
    EXPECT_DEATH(requireMainQueue(), "requireMainQueue.*\"main\".*on no queue");
    EXPECT_DEATH(owner->sync([] { requireMainQueue(); }),
                 "requireMainQueue.*\"main\".*on \"com\\.quorvane\\.test\\.owner\"");
}

#else

TEST_F(QueueAssertionTest, ChecksNothingWithNDEBUG) {
    // Called on no queue at all, which would abort in a build without NDEBUG.
    EXPECT_EQ(requireQueue(*owner), 1);
    EXPECT_EQ(requireMainQueue(), 1);
}

#endif

}  // namespace
}  // namespace platform::dispatch
