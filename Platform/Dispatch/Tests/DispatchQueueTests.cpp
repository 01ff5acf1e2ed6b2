/*
 * Exercises queues, the main queue, timers, groups, semaphores and one-time initialisation through
 * their visible effects: order, overlap, thread identity, results and exceptions. Blocks on
 * background queues are held and released with signals, so that the overlap under test is forced
 * rather than left to timing. Work for the main queue runs when a test drains it, and most timers
 * run on a manual clock that the test advances, which makes both deterministic. The main queue,
 * its wake-up handler, the main thread and the dispatch clock are shared by the whole process, so
 * each test has to leave them as it found them.
 */
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchOnce.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/Tests/Signal.h"
#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform::dispatch {
namespace {

using namespace std::chrono_literals;
using test::Signal;

// Every test ends with an empty main queue and the system clock; `clock` outlives its use as the
// dispatch clock.
class DispatchTest : public ::testing::Test {
protected:
    // The handler goes first: tests install handlers that capture their own locals, which are gone
    // by now, and a block run by the drain may post again and wake it. The clock is reset here
    // because the fixture's `clock` is destroyed right after.
    void TearDown() override {
        MainQueue::setWakeUpHandler(nullptr);
        MainQueue::drain();
        resetClock();
    }

    foundation::ManualClock clock;
};

TEST_F(DispatchTest, SerialQueueRunsBlocksOneAtATimeInOrder) {
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.serial");
    std::vector<int> order;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    for (int i = 0; i < 200; ++i) {
        // `order` has no lock: the serial queue alone keeps these blocks from touching it at the
        // same time, and the sync below makes the final read see all 200 entries.
        queue->async([&, i] {
            int now = ++active;
            maxActive = std::max(maxActive.load(), now);
            order.push_back(i);
            --active;
        });
    }
    // A sync block runs after every block enqueued before it.
    auto size = queue->sync([&] { return order.size(); });

    EXPECT_EQ(size, 200u);
    EXPECT_EQ(maxActive.load(), 1);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(order[i], i);
    EXPECT_EQ(queue->label(), "com.quorvane.test.serial");
}

TEST_F(DispatchTest, ConcurrentQueueRunsBlocksSideBySide) {
    auto queue = DispatchQueue::makeConcurrent("com.quorvane.test.concurrent");
    Signal first, second;
    std::atomic<bool> bothSawEachOther{true};
    // Each block raises its own signal and waits for the other's. Run one after the other, the
    // first would wait for a signal that the second has yet to raise, and its failed wait would
    // clear the flag.
    queue->async([&] {
        first.raise();
        if (!second.wait()) bothSawEachOther = false;
    });
    queue->async([&] {
        second.raise();
        if (!first.wait()) bothSawEachOther = false;
    });
    // Returns once both blocks are done; they use this test's locals by reference, so the test
    // must not end earlier.
    queue->syncBarrier([] {});
    EXPECT_TRUE(bothSawEachOther);
}

// Blocks posted in bursts from worker threads, each of which waits until all of its burst run at once:
// every burst needs as many threads as it has blocks, even while the threads that posted it finish
// and take waiting blocks themselves.
TEST_F(DispatchTest, BlocksThatWaitForEachOtherAllGetAThread) {
    constexpr int kBurst = 12;
    auto queue = DispatchQueue::makeConcurrent("com.quorvane.test.rendezvous");
    for (int round = 0; round < 20; ++round) {
        std::mutex mutex;
        std::condition_variable arrived;
        int started = 0;
        std::atomic<int> metAll{0};
        DispatchGroup group;
        // The posting block belongs to the group itself, so the group cannot become empty before
        // all twelve inner blocks have entered it.
        group.async(queue, [&] {
            for (int i = 0; i < kBurst; ++i) {
                group.async(queue, [&] {
                    std::unique_lock lock(mutex);
                    if (++started == kBurst) arrived.notify_all();
                    // The last block to arrive finds the count complete and does not wait. The 10
                    // s bound is below the group's 20 s, so a block that gets no thread in time
                    // shows up as a low `metAll` rather than as a hanging group.
                    if (arrived.wait_for(lock, 10s, [&] { return started == kBurst; })) ++metAll;
                });
            }
        });
        ASSERT_EQ(group.wait(20s), DispatchWaitResult::success);
        ASSERT_EQ(metAll.load(), kBurst) << "round " << round;
    }
}

// A serial queue fed faster than it runs keeps the thread that runs it while every other task has a
// thread, instead of moving to another one every few blocks (here to the idle threads that the blocks'
// short side tasks leave).
TEST_F(DispatchTest, AFedSerialQueueKeepsItsThread) {
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.fed");
    DispatchGroup sideTasks;
    Signal release;
    std::vector<std::thread::id> threads;
    auto record = [&] {
        threads.push_back(std::this_thread::get_id());
        sideTasks.async(DispatchQueue::global(), [] {});
    };
    // Holds the queue until the 500 blocks below are waiting behind it, so the queue has a backlog
    // from its first recorded block on.
    queue->async([&] {
        release.wait();
        record();
    });
    for (int i = 0; i < 500; ++i) queue->async(record);
    release.raise();
    // The sync has to come before the wait on the group: side tasks enter the group from inside
    // the queue's blocks, so an earlier wait could find it empty while blocks were still to run.
    queue->sync([] {});
    sideTasks.wait();

    // One entry from the held block and 500 from the loop.
    ASSERT_EQ(threads.size(), 501u);
    for (const auto& thread : threads) ASSERT_EQ(thread, threads.front());
}

TEST_F(DispatchTest, BarrierWaitsForRunningBlocksAndRunsAlone) {
    auto queue = DispatchQueue::makeConcurrent("com.quorvane.test.barrier");
    Signal readerStarted, releaseReader;
    std::atomic<int> activeReaders{0};
    std::atomic<bool> barrierRunning{false};
    std::atomic<bool> barrierSawReader{false};
    std::atomic<bool> readerSawBarrier{false};

    // Posted behind the barrier; a reader that overlaps it would find `barrierRunning` set.
    auto reader = [&] {
        ++activeReaders;
        if (barrierRunning) readerSawBarrier = true;
        --activeReaders;
    };
    // Keeps `activeReaders` at 1 until it is released, so a barrier that started too early would
    // see it.
    queue->async([&] {
        ++activeReaders;
        readerStarted.raise();
        releaseReader.wait();
        --activeReaders;
    });
    // The barrier may be posted only once this reader is known to be running; otherwise there
    // would be nothing for it to wait for.
    ASSERT_TRUE(readerStarted.wait());
    queue->asyncBarrier([&] {
        barrierRunning = true;
        if (activeReaders != 0) barrierSawReader = true;
        barrierRunning = false;
    });
    for (int i = 0; i < 20; ++i) queue->async(reader);
    releaseReader.raise();
    // A second barrier waits for the first one and the 20 readers, which makes both flags final
    // before they are read.
    queue->syncBarrier([] {});

    EXPECT_FALSE(barrierSawReader);
    EXPECT_FALSE(readerSawBarrier);
}

TEST_F(DispatchTest, SyncBarrierWaitsForTheBlockThatIsRunning) {
    auto queue = DispatchQueue::makeConcurrent("com.quorvane.test.sync-barrier");
    Signal started, release;
    std::atomic<bool> blockDone{false};
    queue->async([&] {
        started.raise();
        release.wait();
        blockDone = true;
    });
    ASSERT_TRUE(started.wait());
    // The release comes from another thread because this one is about to block in syncBarrier,
    // which cannot return before the running block ends.
    std::thread releaser([&] { release.raise(); });
    bool sawDone = queue->syncBarrier([&] { return blockDone.load(); });
    releaser.join();
    EXPECT_TRUE(sawDone);
}

TEST_F(DispatchTest, IsCurrentOnlyInsideTheQueuesBlocks) {
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.current");
    auto other = DispatchQueue::makeConcurrent("com.quorvane.test.other");
    EXPECT_FALSE(queue->isCurrent());

    Signal done;
    // Both flags start at the opposite of the expected value, so a block that failed to set them
    // would fail the test.
    std::atomic<bool> inAsync{false}, otherInAsync{true};
    queue->async([&] {
        inAsync = queue->isCurrent();
        otherInAsync = other->isCurrent();
        done.raise();
    });
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(inAsync);
    EXPECT_FALSE(otherInAsync);

    // Inside a sync nested in another, both queues count as current: the outer one is still held
    // by the caller while the inner block runs. The pair from the inner block and the outer
    // queue's own answer come back as one tuple.
    auto [inSync, outerInNested, innerInNested] = queue->sync([&] {
        auto nested = other->sync([&] { return std::pair{queue->isCurrent(), other->isCurrent()}; });
        return std::tuple{queue->isCurrent(), nested.first, nested.second};
    });
    EXPECT_TRUE(inSync);
    EXPECT_TRUE(outerInNested);
    EXPECT_TRUE(innerInNested);
    EXPECT_FALSE(queue->isCurrent());
}

TEST_F(DispatchTest, SyncOntoTheQueueYouAreOnThrowsInsteadOfDeadlocking) {
    for (auto queue : {DispatchQueue::makeSerial("com.quorvane.test.reentrant-serial"),
                       DispatchQueue::makeConcurrent("com.quorvane.test.reentrant-concurrent")}) {
        auto other = DispatchQueue::makeSerial("com.quorvane.test.reentrant-other");
        EXPECT_THROW(queue->sync([&] { queue->sync([] {}); }), std::logic_error) << queue->label();
        // The cycle may run through another queue: `queue` waits for `other`, whose block asks for
        // `queue` again. The exception passes out through both enclosing sync calls to reach the
        // check.
        EXPECT_THROW(queue->sync([&] { other->sync([&] { queue->syncBarrier([] {}); }); }), std::logic_error)
            << queue->label();

        std::atomic<bool> threwInAsync{false};
        Signal done;
        // The exception is caught inside the block, since an async block has no waiting caller to
        // pass it to.
        queue->async([&] {
            try {
                queue->sync([] {});
            } catch (const std::logic_error&) {
                threwInAsync = true;
            }
            done.raise();
        });
        ASSERT_TRUE(done.wait());
        EXPECT_TRUE(threwInAsync) << queue->label();
        // The queue still works after the refused call.
        EXPECT_EQ(queue->sync([] { return 7; }), 7);
    }
}

TEST_F(DispatchTest, SyncPassesExceptionsOnAndReleasesTheQueue) {
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.throwing");
    EXPECT_THROW(queue->sync([]() -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    // Would block if the exception had left the queue held.
    EXPECT_EQ(queue->sync([] { return 1; }), 1);
}

TEST_F(DispatchTest, GlobalQueueIsSharedPerQualityOfService) {
    EXPECT_EQ(DispatchQueue::global(), DispatchQueue::global(QualityOfService::standard));
    EXPECT_NE(DispatchQueue::global(QualityOfService::utility), DispatchQueue::global());
    EXPECT_EQ(DispatchQueue::global()->kind(), DispatchQueue::Kind::concurrent);
}

TEST_F(DispatchTest, MainQueueRunsPostedWorkOnlyWhenDrained) {
    auto main = DispatchQueue::main();
    int wakeUps = 0;
    MainQueue::setWakeUpHandler([&] { ++wakeUps; });
    std::vector<std::string> ran;
    // This block posts another while the drain is running. It lands behind "second", and the same
    // drain still runs it.
    main->async([&] {
        ran.push_back("first:" + std::to_string(main->isCurrent()));
        main->async([&] { ran.push_back("posted by first"); });
    });
    main->async([&] { ran.push_back("second"); });

    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(MainQueue::pendingCount(), 2u);
    // One wake-up per post, not one per batch.
    EXPECT_EQ(wakeUps, 2);

    // Two blocks posted up front and one posted during the drain.
    EXPECT_EQ(MainQueue::drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first:1", "second", "posted by first"}));
    // The post made from inside the drain woke the handler as well.
    EXPECT_EQ(wakeUps, 3);
    EXPECT_FALSE(main->isCurrent());
    EXPECT_EQ(MainQueue::drain(), 0u);
}

TEST_F(DispatchTest, MainThreadIsTheOwnerOrWhoeverRunsAMainQueueBlock) {
    EXPECT_TRUE(MainQueue::isMainThread());
    bool onOtherThread = true, insideDrainedBlock = false, afterNaming = false;
    // The new thread is first no main thread, then counts as one while it runs a main queue block,
    // and finally takes the role over for good with setMainThread.
    std::thread([&] {
        onOtherThread = MainQueue::isMainThread();
        DispatchQueue::main()->async([&] { insideDrainedBlock = MainQueue::isMainThread(); });
        MainQueue::drain();
        MainQueue::setMainThread();
        afterNaming = MainQueue::isMainThread();
    }).join();
    // Read before the next line hands the role back to this thread, which later tests rely on.
    const bool initialAfterNaming = MainQueue::isMainThread();
    MainQueue::setMainThread();

    EXPECT_FALSE(onOtherThread);
    EXPECT_TRUE(insideDrainedBlock);
    EXPECT_TRUE(afterNaming);
    EXPECT_FALSE(initialAfterNaming);
    EXPECT_TRUE(MainQueue::isMainThread());
}

TEST_F(DispatchTest, SyncOntoMainFromAnotherThreadRunsOnTheDrainingThread) {
    auto main = DispatchQueue::main();
    Signal posted;
    MainQueue::setWakeUpHandler([&] { posted.raise(); });
    int result = 0;
    auto drainingThread = std::this_thread::get_id();
    std::thread caller(
        [&] { result = main->sync([&] { return std::this_thread::get_id() == drainingThread ? 42 : -1; }); });
    // The wake-up tells that the caller's block is queued; a drain before that could find nothing
    // and leave the caller waiting for ever.
    ASSERT_TRUE(posted.wait());
    EXPECT_EQ(MainQueue::drain(), 1u);
    caller.join();
    EXPECT_EQ(result, 42);
}

TEST_F(DispatchTest, MainQueueRefusesReentrantDrainAndSync) {
    auto main = DispatchQueue::main();
    bool drainThrew = false, syncThrew = false;
    // Both calls are made from a block of the drain itself, where waiting for the main queue would
    // mean waiting for this very block.
    main->async([&] {
        try {
            MainQueue::drain();
        } catch (const std::logic_error&) {
            drainThrew = true;
        }
        try {
            main->sync([] {});
        } catch (const std::logic_error&) {
            syncThrew = true;
        }
    });
    MainQueue::drain();
    EXPECT_TRUE(drainThrew);
    EXPECT_TRUE(syncThrew);
}

TEST_F(DispatchTest, AsyncAfterFiresWhenTheManualClockPassesTheDeadline) {
    setClock(clock);
    auto main = DispatchQueue::main();
    std::vector<std::string> fired;
    main->asyncAfter(3s, [&] { fired.push_back("3s"); });
    main->asyncAfter(1s, [&] { fired.push_back("1s"); });
    main->asyncAfter(1s, [&] { fired.push_back("1s again"); });

    clock.advance(999ms);
    EXPECT_EQ(MainQueue::drain(), 0u);
    // Now exactly 1000 ms have passed: a timer is due at its deadline, not just after it. The two
    // 1 s timers fire in the order they were posted, and the 3 s timer stays pending although it
    // was posted first.
    clock.advance(1ms);
    EXPECT_EQ(MainQueue::drain(), 2u);
    EXPECT_EQ(fired, (std::vector<std::string>{"1s", "1s again"}));
    clock.advance(10s);
    MainQueue::drain();
    EXPECT_EQ(fired, (std::vector<std::string>{"1s", "1s again", "3s"}));
}

TEST_F(DispatchTest, AsyncAfterEnqueuesOnItsOwnQueue) {
    setClock(clock);
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.timer");
    Signal fired;
    std::atomic<bool> onQueue{false};
    queue->asyncAfter(5s, [&] {
        onQueue = queue->isCurrent();
        fired.raise();
    });
    clock.advance(4s);
    // Flushes the serial queue: had the timer enqueued its block after 4 s, the block would have
    // run before this returns.
    queue->sync([] {});
    EXPECT_FALSE(fired.isRaised());
    clock.advance(1s);
    ASSERT_TRUE(fired.wait());
    EXPECT_TRUE(onQueue);
}

TEST_F(DispatchTest, PendingTimersKeepTheirRemainingDelayWhenTheClockChanges) {
    foundation::ManualClock& first = clock;
    setClock(first);
    bool fired = false;
    DispatchQueue::main()->asyncAfter(10s, [&] { fired = true; });
    first.advance(4s);

    foundation::ManualClock second;
    setClock(second);
    // The 10 s timer has used 4 s of the first clock, so 6 s remain. Time on the first clock no
    // longer counts after the change; on the second, 5 s are not enough and the sixth fires it.
    first.advance(100s);
    second.advance(5s);
    MainQueue::drain();
    EXPECT_FALSE(fired);
    second.advance(1s);
    MainQueue::drain();
    EXPECT_TRUE(fired);
    // Must happen here, as `second` is a local and is destroyed before TearDown runs.
    resetClock();
}

TEST_F(DispatchTest, AsyncAfterWithTheSystemClockFires) {
    Signal fired;
    DispatchQueue::global()->asyncAfter(5ms, [&] { fired.raise(); });
    EXPECT_TRUE(fired.wait());
}

TEST_F(DispatchTest, GroupNotifiesAfterEveryTaskLeft) {
    auto main = DispatchQueue::main();
    DispatchGroup group;
    group.enter();
    group.enter();
    bool notified = false;
    // Two entries are open, so the first leave must not trigger this. The notification is itself a
    // block on the main queue and shows after a drain.
    group.notify(main, [&] { notified = true; });
    group.leave();
    MainQueue::drain();
    EXPECT_FALSE(notified);
    group.leave();
    MainQueue::drain();
    EXPECT_TRUE(notified);

    bool notifiedWhenEmpty = false;
    // With nobody in the group the notification is posted without waiting for a leave.
    group.notify(main, [&] { notifiedWhenEmpty = true; });
    MainQueue::drain();
    EXPECT_TRUE(notifiedWhenEmpty);
    EXPECT_THROW(group.leave(), std::logic_error);
}

TEST_F(DispatchTest, GroupAsyncTracksBlocksOnOtherQueues) {
    DispatchGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 50; ++i) group.async(DispatchQueue::global(), [&] { ++done; });
    group.wait();
    EXPECT_EQ(done.load(), 50);

    // A group can be used again after it has been empty; the unmatched entry makes the bounded
    // wait run out.
    group.enter();
    EXPECT_EQ(group.wait(1ms), DispatchWaitResult::timedOut);
    group.leave();
    EXPECT_EQ(group.wait(1ms), DispatchWaitResult::success);
}

TEST_F(DispatchTest, SemaphoreCountsUnitsAcrossThreads) {
    DispatchSemaphore semaphore(0);
    EXPECT_EQ(semaphore.wait(1ms), DispatchWaitResult::timedOut);
    DispatchQueue::global()->async([&] { semaphore.signal(); });
    // Has no bound: it returns through the signal from the global queue, since the timed-out wait
    // before it took no unit.
    semaphore.wait();

    DispatchSemaphore two(2);
    EXPECT_EQ(two.wait(1ms), DispatchWaitResult::success);
    EXPECT_EQ(two.wait(1ms), DispatchWaitResult::success);
    // Both units are taken and nobody signals, so the third wait times out.
    EXPECT_EQ(two.wait(1ms), DispatchWaitResult::timedOut);
    EXPECT_THROW(DispatchSemaphore(-1), std::invalid_argument);
}

TEST_F(DispatchTest, OnceRunsTheInitialisationOnceAcrossThreads) {
    DispatchOnce once;
    std::atomic<int> runs{0};
    DispatchGroup group;
    // The group makes sure that all 16 calls have returned before `runs` is read and `once` is
    // destroyed.
    for (int i = 0; i < 16; ++i) group.async(DispatchQueue::global(), [&] { once.perform([&] { ++runs; }); });
    group.wait();
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace platform::dispatch
