// The dispatch layer under every completion, held to "every block runs exactly once" while many threads
// submit at once to serial, concurrent and global queues, to a narrow operation queue and through timers.
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::dispatch {
namespace {

using namespace std::chrono_literals;

// How many times each block ran, and a wait for all of them.
class RunCounts {
public:
    // The counters are sized once here; atomics cannot be moved, so the vector could not grow
    // later.
    explicit RunCounts(std::size_t blocks) : runs_(blocks) {}
    // The block's own counter goes up before the total, so a waiter woken by the last run finds
    // every counted run in `runs_`.
    void ran(std::size_t block) {
        runs_[block].fetch_add(1);
        std::lock_guard lock(mutex_);
        if (++finished_ == runs_.size()) allRan_.notify_all();
    }
    // True when `runs_.size()` runs were seen within the bound.
    bool waitForAll() {
        std::unique_lock lock(mutex_);
        // The total counts runs, not distinct blocks, so a block that ran twice can stand in for
        // one that did not run; notExactlyOnce tells the two apart. The comparison is >= because
        // extra runs may push the total past the size.
        return allRan_.wait_for(lock, 30s, [&] { return finished_ >= runs_.size(); });
    }
    std::size_t notExactlyOnce() const {
        std::size_t count = 0;
        // Counts blocks that never ran as well as those that ran more than once.
        for (const auto& runs : runs_) count += runs.load() != 1;
        return count;
    }

private:
    std::vector<std::atomic<int>> runs_;
    std::mutex mutex_;
    std::condition_variable allRan_;
    std::size_t finished_ = 0;
};

// The highest number of blocks seen running at once.
class Width {
public:
    void enter() {
        const int now = ++running_;
        int seen = widest_.load();
        // A failed exchange reloads `seen`. With 2 stored and `now` 3, a thread that stores 4
        // first makes this loop end, as 3 is no new maximum.
        while (now > seen && !widest_.compare_exchange_weak(seen, now)) {}
    }
    void leave() { --running_; }
    int widest() const { return widest_.load(); }
    int running() const { return running_.load(); }

private:
    std::atomic<int> running_{0};
    std::atomic<int> widest_{0};
};

// Eight threads submit 2000 blocks each, 16,000 in all, spread over seven ways of submitting by `i
// % 7`. The checks on order, barriers and width are made inside the blocks and read at the end.
TEST(DispatchStressTest, EveryBlockRunsExactlyOnceWhateverTheQueueAndTheSubmittingThread) {
    constexpr std::size_t kThreads = 8;
    constexpr std::size_t kBlocksPerThread = 2000;
    constexpr int kOperationWidth = 2;
    RunCounts counts(kThreads * kBlocksPerThread);

    auto serial = DispatchQueue::makeSerial("com.quorvane.test.stress.serial");
    auto concurrent = DispatchQueue::makeConcurrent("com.quorvane.test.stress.concurrent");
    auto global = DispatchQueue::global();
    auto operations = std::make_unique<OperationQueue>("com.quorvane.test.stress.operations");
    operations->setMaxConcurrentOperationCount(kOperationWidth);

    // Read and written only by the serial queue's blocks: its order per submitting thread.
    std::vector<long> lastSerialBlock(kThreads, -1);
    std::atomic<int> serialOutOfOrder{0};
    Width serialWidth, concurrentWidth, operationWidth;
    std::atomic<int> barrierNotAlone{0};

    std::atomic<std::size_t> ready{0};
    std::vector<std::thread> submitters;
    for (std::size_t thread = 0; thread < kThreads; ++thread) {
        submitters.emplace_back([&, thread] {
            // Submitting starts once all eight threads are up, so that their calls overlap.
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (std::size_t i = 0; i < kBlocksPerThread; ++i) {
                // Unique over all threads: thread 3 with i = 5 gives block 6005.
                const auto block = thread * kBlocksPerThread + i;
                switch (i % 7) {
                    case 0:
                        serial->async([&, thread, block] {
                            serialWidth.enter();
                            // One thread's numbers rise, as in 2000, 2007, 2014 for thread 1, so a
                            // number not above the last one means its blocks were swapped. The
                            // start value of -1 lets block 0 pass.
                            if (static_cast<long>(block) <= lastSerialBlock[thread]) ++serialOutOfOrder;
                            lastSerialBlock[thread] = static_cast<long>(block);
                            serialWidth.leave();
                            // Counted last, here and in the other cases, so that waitForAll
                            // returns after the checks of the counted blocks are recorded.
                            counts.ran(block);
                        });
                        break;
                    case 1:
                        concurrent->async([&, block] {
                            concurrentWidth.enter();
                            concurrentWidth.leave();
                            counts.ran(block);
                        });
                        break;
                    case 2:
                        concurrent->asyncBarrier([&, block] {
                            concurrentWidth.enter();
                            // The barrier has entered itself, so 1 means alone; anything higher is
                            // a plain block or another barrier beside it.
                            if (concurrentWidth.running() != 1) ++barrierNotAlone;
                            concurrentWidth.leave();
                            counts.ran(block);
                        });
                        break;
                    case 3: global->async([&, block] { counts.ran(block); }); break;
                    case 4:
                        operations->addOperation([&, block] {
                            operationWidth.enter();
                            // Gives other operations a chance to overlap with this one, so that a
                            // width above 2 could be seen.
                            std::this_thread::yield();
                            operationWidth.leave();
                            counts.ran(block);
                        });
                        break;
                    case 5:
                        // Delays run from 0 to 1499 microseconds: block 6005 waits 5. Delayed
                        // blocks share the serial queue but stay out of the order check, since
                        // their delays and not their submission decide when they arrive.
                        serial->asyncAfter(std::chrono::microseconds(block % 1500), [&, block] { counts.ran(block); });
                        break;
                    default:
                        global->asyncAfter(std::chrono::microseconds(block % 900), [&, block] { counts.ran(block); });
                        break;
                }
            }
        });
    }
    // After this nothing more is submitted, and the wait below covers what is still queued or on a
    // timer.
    for (auto& submitter : submitters) submitter.join();

    ASSERT_TRUE(counts.waitForAll()) << "some blocks never ran";
    // Blocks that ran twice would show here, once the queues are idle.
    operations->waitUntilAllOperationsAreFinished();
    serial->sync([] {});
    concurrent->syncBarrier([] {});
    EXPECT_EQ(counts.notExactlyOnce(), 0u);
    EXPECT_EQ(serialOutOfOrder, 0);
    EXPECT_EQ(serialWidth.widest(), 1);
    EXPECT_EQ(barrierNotAlone, 0);
    // An upper bound, as no two operations are forced to overlap and a width of 1 is valid too.
    EXPECT_LE(operationWidth.widest(), kOperationWidth);
}

}  // namespace
}  // namespace platform::dispatch
