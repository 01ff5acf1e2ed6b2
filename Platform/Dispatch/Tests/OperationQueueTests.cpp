/*
 * Tests how an operation queue orders, limits, cancels and finishes its operations. Most tests
 * first fill the queue's slots with held operations, which stay executing until the test calls
 * finish, so that what is added afterwards is known to be waiting. The test then frees a slot and
 * checks what ran, through recorded names or atomic counters. Blocks capture these locals by
 * reference, so a test waits for its operations before the locals go out of scope.
 */
#include "Platform/Dispatch/AsynchronousOperation.h"
#include "Platform/Dispatch/BlockOperation.h"
#include "Platform/Dispatch/OperationQueue.h"
#include "Platform/Dispatch/Tests/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::dispatch {
namespace {

using test::Signal;

// An asynchronous operation that reports when it started and finishes only when told to.
class HeldOperation : public AsynchronousOperation {
public:
    // Returns without finishing the operation: it goes on executing, and keeps its slot, until
    // finish is called from outside.
    void main() override { started.raise(); }
    Signal started;
};

// Records the names of operations in the order their work ran.
class Recorder {
public:
    // The block keeps a plain pointer to this recorder, so the recorder must outlive the run of
    // every operation it made.
    std::shared_ptr<BlockOperation> operation(std::string name, int priority) {
        return BlockOperation::make(
            [this, name] {
                std::lock_guard lock(mutex_);
                names_.push_back(name);
            },
            priority);
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

TEST(OperationQueueTest, FreeSlotsGoToHigherPrioritiesFirstAndFifoWithinOne) {
    OperationQueue queue("com.quorvane.test.priority");
    queue.setMaxConcurrentOperationCount(5);
    std::vector<std::shared_ptr<HeldOperation>> holders;
    for (int i = 0; i < 5; ++i) {
        holders.push_back(std::make_shared<HeldOperation>());
        queue.addOperation(holders.back());
    }
    // All five slots must be taken before the recorded operations are added, or one of those could
    // start at once, ahead of a higher priority added later.
    for (auto& holder : holders) ASSERT_TRUE(holder->started.wait());

    Recorder recorder;
    std::vector<std::shared_ptr<Operation>> waiting = {recorder.operation("normal-1", QueuePriority::normal),
                                                       recorder.operation("veryLow", QueuePriority::veryLow),
                                                       recorder.operation("veryHigh-1", QueuePriority::veryHigh),
                                                       recorder.operation("high", QueuePriority::high),
                                                       recorder.operation("normal-2", QueuePriority::normal),
                                                       recorder.operation("veryHigh-2", QueuePriority::veryHigh),
                                                       recorder.operation("low", QueuePriority::low)};
    for (auto& operation : waiting) queue.addOperation(operation);
    // Five holders executing and seven operations waiting: the count includes both.
    EXPECT_EQ(queue.operationCount(), 12u);
    EXPECT_TRUE(recorder.names().empty());

    // One free slot: the waiting operations pass through it one by one.
    holders[0]->finish();
    // The other four holders still keep their slots here, so the seven operations run strictly one
    // after another and the recorded order is exact. The two veryHigh ones come first in the order
    // they were added, and veryLow comes last although it was added second.
    for (auto& operation : waiting) operation->waitUntilFinished();
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"veryHigh-1", "veryHigh-2", "high", "normal-1", "normal-2", "low", "veryLow"}));
    // The first holder has finished already; finishing it again has no effect.
    for (auto& holder : holders) holder->finish();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0u);
}

class StartObservingOperation : public HeldOperation {
public:
    // Signals after the base start has returned, which is later than `started`, raised from within
    // main. A test that waits for this sees the state an asynchronous operation keeps once its
    // start is over.
    void start() override {
        HeldOperation::start();
        startReturned.raise();
    }
    Signal startReturned;
};

TEST(OperationQueueTest, AsynchronousOperationHoldsItsSlotUntilItFinishes) {
    OperationQueue queue("com.quorvane.test.async");
    queue.setMaxConcurrentOperationCount(1);
    auto held = std::make_shared<StartObservingOperation>();
    std::atomic<bool> nextSawHeldFinished{false};
    queue.addOperation(held);
    // Reads the held operation's state at the moment this block runs, which shows whether the
    // single slot was passed on too early.
    auto next = queue.addOperation([&] { nextSawHeldFinished = held->isFinished(); });

    ASSERT_TRUE(held->startReturned.wait());
    EXPECT_TRUE(held->isExecuting());
    EXPECT_FALSE(next->isExecuting() || next->isFinished());
    EXPECT_EQ(queue.operationCount(), 2u);

    held->finish();
    held->finish();  // ignored
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(nextSawHeldFinished);
    EXPECT_TRUE(held->isFinished());
    EXPECT_FALSE(held->isExecuting());
}

TEST(OperationQueueTest, OperationWaitsForDependenciesOnAnyQueue) {
    OperationQueue queue("com.quorvane.test.dependencies");
    OperationQueue otherQueue("com.quorvane.test.dependencies-other");
    Recorder recorder;
    // Has the highest priority and is added first, yet must run last: a dependency outweighs both
    // priority and order of adding.
    auto last = recorder.operation("last", QueuePriority::veryHigh);
    auto middle = recorder.operation("middle", QueuePriority::normal);
    auto first = std::make_shared<HeldOperation>();
    last->addDependency(middle);
    middle->addDependency(first);
    EXPECT_FALSE(last->isReady());

    queue.addOperation(last);
    queue.addOperation(middle);
    otherQueue.addOperation(first);
    ASSERT_TRUE(first->started.wait());
    // Neither recorded operation may run while `first` is executing on the other queue, though
    // this queue has nothing else to do.
    EXPECT_TRUE(recorder.names().empty());
    first->finish();
    // Waiting for this queue is enough, since its operations cannot run until `first` has finished
    // on the other one.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"middle", "last"}));
}

TEST(OperationQueueTest, CancelledOperationFinishesWithoutRunningAndReleasesDependents) {
    OperationQueue queue("com.quorvane.test.cancel");
    queue.setMaxConcurrentOperationCount(1);
    auto holder = std::make_shared<HeldOperation>();
    queue.addOperation(holder);
    ASSERT_TRUE(holder->started.wait());

    Recorder recorder;
    auto cancelled = recorder.operation("cancelled", QueuePriority::normal);
    auto cancelledAsync = std::make_shared<HeldOperation>();
    auto dependent = recorder.operation("dependent", QueuePriority::normal);
    // Added to no queue and never finished, so `cancelled` could not become ready unless
    // cancelling lifts its dependencies.
    auto neverFinishing = std::make_shared<HeldOperation>();
    std::atomic<int> completions{0};
    cancelled->setCompletionBlock([&] { ++completions; });
    cancelled->addDependency(neverFinishing);
    dependent->addDependency(cancelled);
    dependent->addDependency(cancelledAsync);
    queue.addOperation(cancelled);
    queue.addOperation(cancelledAsync);
    queue.addOperation(dependent);

    cancelled->cancel();
    cancelledAsync->cancel();
    EXPECT_TRUE(cancelled->isReady());  // its unfinished dependency no longer holds it back
    // Frees the single slot. The two cancelled operations then finish without doing their work,
    // and that in turn releases `dependent`.
    holder->finish();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"dependent"}));
    EXPECT_TRUE(cancelled->isFinished());
    // Its main never ran and nobody called finish on it, yet the wait above returned: cancelling
    // before the start is enough to finish an asynchronous operation.
    EXPECT_FALSE(cancelledAsync->started.isRaised());
    // The completion block runs once for a cancelled operation too, and has run by the time the
    // wait returns.
    EXPECT_EQ(completions.load(), 1);
}

TEST(OperationQueueTest, CancelAllOperationsCancelsPendingAndFlagsExecuting) {
    OperationQueue queue("com.quorvane.test.cancel-all");
    queue.setMaxConcurrentOperationCount(1);
    auto running = std::make_shared<HeldOperation>();
    queue.addOperation(running);
    ASSERT_TRUE(running->started.wait());
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i) queue.addOperation([&] { ++ran; });

    queue.cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    // Cancelling an executing operation sets its flag but does not stop it; it keeps the slot
    // until it finishes itself.
    EXPECT_TRUE(running->isExecuting());
    running->finish();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 0);
}

TEST(OperationQueueTest, NeverRunsMoreThanTheMaximumAtOnce) {
    OperationQueue queue("com.quorvane.test.width");
    queue.setMaxConcurrentOperationCount(3);
    std::atomic<int> active{0}, maxActive{0};
    for (int i = 0; i < 60; ++i) {
        queue.addOperation([&] {
            int now = ++active;
            int seen = maxActive.load();
            // Raises the maximum without losing a concurrent update. A failed exchange reloads
            // `seen`: with now 2 and seen 1, if another thread stores 3 first, seen becomes 3 and
            // the loop ends.
            while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {}
            --active;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_LE(maxActive.load(), 3);
    // The blocks are so short that they may never overlap, so no more than one at a time can be
    // relied on.
    EXPECT_GE(maxActive.load(), 1);
}

TEST(OperationQueueTest, RefusesMisuse) {
    OperationQueue queue("com.quorvane.test.misuse");
    OperationQueue otherQueue("com.quorvane.test.misuse-other");
    auto operation = std::make_shared<HeldOperation>();
    queue.addOperation(operation);
    // An operation belongs to one queue and is added once: a second add is refused by its own
    // queue and by any other.
    EXPECT_THROW(queue.addOperation(operation), std::invalid_argument);
    EXPECT_THROW(otherQueue.addOperation(operation), std::invalid_argument);
    EXPECT_THROW(operation->addDependency(operation), std::invalid_argument);
    EXPECT_THROW(queue.setMaxConcurrentOperationCount(-2), std::invalid_argument);
    operation->finish();

    std::atomic<bool> waitThrew{false};
    queue.addOperation([&] {
        try {
            // The block is itself one of the operations waited for, so the wait could never end;
            // the queue throws instead.
            queue.waitUntilAllOperationsAreFinished();
        } catch (const std::logic_error&) {
            waitThrew = true;
        }
    });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(waitThrew);
}

// The queue object is destroyed while `holder` is unfinished and `after` is still pending; both
// must still go through, and in that order, as the queue has one slot.
TEST(OperationQueueTest, OperationsOutliveTheQueueObject) {
    auto holder = std::make_shared<HeldOperation>();
    std::shared_ptr<Operation> after;
    std::atomic<bool> ran{false};
    {
        OperationQueue queue("com.quorvane.test.lifetime");
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation(holder);
        after = queue.addOperation([&] { ran = true; });
    }
    ASSERT_TRUE(holder->started.wait());
    holder->finish();
    // Waits on the operation itself, as there is no queue object left to wait on.
    after->waitUntilFinished();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace platform::dispatch
