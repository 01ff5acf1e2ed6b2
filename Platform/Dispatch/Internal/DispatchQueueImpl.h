// The state behind a DispatchQueue: its pending blocks and what runs now, and the record of which
// queues the calling thread is running blocks of.
//
// Thread safety: guarded by `mutex`; the current-queue record is per thread. Internal to
// Platform/Dispatch.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/Internal/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform::dispatch {

namespace internal {

// The queues whose blocks the calling thread is running, innermost last.
inline thread_local std::vector<const DispatchQueue*> currentQueues;

class PLATFORM_DISPATCH_EXPORT CurrentQueueScope {
public:
    explicit CurrentQueueScope(const DispatchQueue* queue) { currentQueues.push_back(queue); }
    ~CurrentQueueScope() { currentQueues.pop_back(); }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
};

}  // namespace internal

// The queue's pending blocks and what runs now. A block is "exclusive" when nothing else of the queue
// may run beside it: every block of a serial or the main queue, and barriers of a concurrent queue.
class PLATFORM_DISPATCH_EXPORT DispatchQueue::Impl {
public:
    struct SyncTicket {
        bool granted = false;
    };
    struct Item {
        Block block;
        bool exclusive = false;
        SyncTicket* ticket = nullptr;  // set for a sync block, which runs on its caller's thread
    };

    Impl(std::string label, Kind kind, QualityOfService qos) : label(std::move(label)), kind(kind), qos(qos) {}

    void enqueue(const std::shared_ptr<DispatchQueue>& self, Item item) {
        std::vector<Item> toPool;
        std::function<void()> wakeUp;
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(item));
            if (kind == Kind::main) {
                wakeUp = wakeUpHandler;
            } else {
                startReady(toPool);
            }
        }
        submit(self, std::move(toPool));
        if (wakeUp) wakeUp();
    }

    // Grants the queue to a sync caller (blocking until its turn), runs `fn` on the calling thread,
    // then releases the queue, also when `fn` throws.
    void runSyncHere(const std::shared_ptr<DispatchQueue>& self, const std::function<void()>& fn, bool exclusive) {
        SyncTicket ticket;
        std::vector<Item> toPool;
        {
            std::unique_lock lock(mutex);
            pending.push_back(Item{nullptr, exclusive, &ticket});
            startReady(toPool);
        }
        submit(self, std::move(toPool));
        {
            std::unique_lock lock(mutex);
            syncGranted.wait(lock, [&ticket] { return ticket.granted; });
        }
        struct Release {
            Impl& impl;
            const std::shared_ptr<DispatchQueue>& self;
            bool exclusive;
            ~Release() { impl.blockFinished(self, exclusive); }
        } release{*this, self, exclusive};
        internal::CurrentQueueScope scope(self.get());
        fn();
    }

    std::size_t drain(const DispatchQueue* queue) {
        std::lock_guard drainLock(drainMutex);
        std::size_t count = 0;
        for (;;) {
            Item item;
            {
                std::lock_guard lock(mutex);
                if (pending.empty()) return count;
                item = std::move(pending.front());
                pending.pop_front();
            }
            internal::CurrentQueueScope scope(queue);
            item.block();
            ++count;
        }
    }

    const std::string label;
    const Kind kind;
    const QualityOfService qos;

    std::mutex mutex;
    std::condition_variable syncGranted;
    std::deque<Item> pending;
    std::size_t running = 0;
    bool exclusiveRunning = false;

    // Main queue only.
    std::mutex drainMutex;
    std::function<void()> wakeUpHandler;

private:
    bool canStart(const Item& item) const {
        if (exclusiveRunning) return false;
        return item.exclusive ? running == 0 : true;
    }

    // Starts the blocks at the head of the queue that may run now. REQUIRES: `mutex` held.
    void startReady(std::vector<Item>& toPool) {
        while (!pending.empty() && canStart(pending.front())) {
            Item item = std::move(pending.front());
            pending.pop_front();
            ++running;
            if (item.exclusive) exclusiveRunning = true;
            if (item.ticket != nullptr) {
                item.ticket->granted = true;
                syncGranted.notify_all();
            } else {
                toPool.push_back(std::move(item));
            }
        }
    }

    // How many blocks one worker thread runs back to back before it hands the queue back to the pool
    // when other tasks wait, so that a queue that is always fed does not keep a thread from them.
    static constexpr int drainBudget = 64;

    void blockFinished(const std::shared_ptr<DispatchQueue>& self, bool exclusive) {
        submit(self, releaseAndStartReady(exclusive));
    }

    std::vector<Item> releaseAndStartReady(bool exclusive) {
        std::vector<Item> toPool;
        std::lock_guard lock(mutex);
        --running;
        if (exclusive) exclusiveRunning = false;
        startReady(toPool);
        return toPool;
    }

    void submit(const std::shared_ptr<DispatchQueue>& self, std::vector<Item> items) {
        for (auto& item : items) {
            internal::WorkerPool::shared().submit(
                [self, item = std::move(item)]() mutable { self->impl_->runOnWorker(self, std::move(item)); });
        }
    }

    // Runs `item` on the calling worker thread, then the first block its end lets start (the next
    // block of a serial queue) on the same thread, without waking another one; further blocks that
    // may start beside it go to the pool.
    void runOnWorker(const std::shared_ptr<DispatchQueue>& self, Item item) {
        for (int ran = 1;; ++ran) {
            {
                internal::CurrentQueueScope scope(self.get());
                item.block();
            }
            std::vector<Item> next = releaseAndStartReady(item.exclusive);
            item.block = nullptr;
            auto& pool = internal::WorkerPool::shared();
            if (next.empty() || pool.stopped() || (ran >= drainBudget && pool.hasUnassignedTasks())) {
                submit(self, std::move(next));
                return;
            }
            item = std::move(next.front());
            next.erase(next.begin());
            submit(self, std::move(next));
        }
    }
};

}  // namespace platform::dispatch
