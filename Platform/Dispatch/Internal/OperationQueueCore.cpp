/*
 * Holds an operation queue's waiting and executing operations and starts ready ones while the
 * concurrency limit leaves room. Adding an operation, finishing one or changing the limit each
 * ends in schedule(), which moves operations from pending to executing and submits them to the
 * worker pool. One mutex guards both collections and is released before operations are started or
 * cancelled. The core keeps itself alive while it has work.
 */
#include "Platform/Dispatch/Internal/OperationQueueCore.h"

#include "Platform/Dispatch/Internal/WorkerPool.h"
#include "Platform/Dispatch/OperationQueue.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace platform::dispatch::internal {

namespace {

// The queue whose operation's start() the calling thread is running.
thread_local const OperationQueueCore* currentCore = nullptr;

void eraseOperation(std::vector<std::shared_ptr<Operation>>& list, const Operation* operation) {
    auto found = std::find_if(list.begin(), list.end(), [operation](const auto& op) { return op.get() == operation; });
    if (found != list.end()) list.erase(found);
}

}  // namespace

OperationQueueCore::OperationQueueCore(std::string name)
    : name(std::move(name)), maxCount_(OperationQueue::defaultMaxConcurrentOperationCount) {}

std::size_t OperationQueueCore::limit() const {
    // hardware_concurrency() may return 0 when the number is unknown, so the default is at least
    // 2: 0 or 1 gives 2, and 8 gives 8. Callers hold the mutex, as this reads maxCount_.
    if (maxCount_ == OperationQueue::defaultMaxConcurrentOperationCount) {
        return std::max(2u, std::thread::hardware_concurrency());
    }
    return static_cast<std::size_t>(maxCount_);
}

void OperationQueueCore::add(const std::shared_ptr<Operation>& operation) {
    // The operation is attached before it enters pending_, because another thread's schedule()
    // could pick it from there at once.
    operation->attach(shared_from_this());
    {
        std::lock_guard lock(mutex_);
        // The rising sequence number gives operations of equal priority different keys.
        PendingKey key{operation->queuePriority(), nextSequence_++};
        pending_.emplace(key, operation);
        pendingKeys_.emplace(operation.get(), key);
        // This self-reference lets the work finish even if the owner drops the core;
        // operationFinished() gives it up once nothing is left.
        if (!keepAlive_) keepAlive_ = shared_from_this();
    }
    schedule();
}

void OperationQueueCore::schedule() {
    std::vector<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(mutex_);
        // Operations chosen here count towards the limit before they run. A maximum of 0 starts
        // nothing, so added operations wait until it is raised.
        while (executing_.size() < limit()) {
            // The first ready operation in best-first order; usually the very first one.
            auto best = std::find_if(pending_.begin(), pending_.end(),
                                     [](const auto& entry) { return entry.second->isReady(); });
            if (best == pending_.end()) break;
            executing_.push_back(best->second);
            toStart.push_back(best->second);
            pendingKeys_.erase(best->second.get());
            pending_.erase(best);
        }
    }
    for (auto& operation : toStart) {
        WorkerPool::shared().submit([self = shared_from_this(), operation] {
            currentCore = self.get();
            operation->start();
            currentCore = nullptr;
        });
    }
}

void OperationQueueCore::operationFinished(const Operation* operation) {
    std::shared_ptr<OperationQueueCore> released;
    {
        std::lock_guard lock(mutex_);
        eraseOperation(executing_, operation);
        // An operation can finish without having been started from here, in which case it is still
        // pending and must be removed there.
        if (auto key = pendingKeys_.find(operation); key != pendingKeys_.end()) {
            pending_.erase(key->second);
            pendingKeys_.erase(key);
        }
        if (executing_.empty() && pending_.empty()) {
            allFinished_.notify_all();
            // The reference moves to a local so that, if it is the last one, the core is destroyed
            // at the end of this function and not while its own mutex is locked.
            released = std::move(keepAlive_);
        }
    }
    schedule();
}

void OperationQueueCore::setMaxCount(int count) {
    if (count < OperationQueue::defaultMaxConcurrentOperationCount) {
        throw std::invalid_argument("maxConcurrentOperationCount must be at least 0, or the default count");
    }
    {
        std::lock_guard lock(mutex_);
        maxCount_ = count;
    }
    // A higher limit can start waiting operations now; a lower one leaves executing operations
    // alone and only holds back new starts.
    schedule();
}

int OperationQueueCore::maxCount() const {
    std::lock_guard lock(mutex_);
    return maxCount_;
}

void OperationQueueCore::cancelAll() {
    // This walks a copy, so the mutex is free if cancelling makes an operation finish and report
    // back to this core.
    for (auto& operation : operations()) operation->cancel();
}

void OperationQueueCore::waitUntilAllFinished() {
    // The calling operation stays in executing_ until it finishes, so waiting for that list to
    // empty would never end.
    if (currentCore == this) {
        throw std::logic_error("OperationQueue \"" + name +
                               "\": waitUntilAllOperationsAreFinished from one of its own operations would deadlock");
    }
    std::unique_lock lock(mutex_);
    allFinished_.wait(lock, [this] { return executing_.empty() && pending_.empty(); });
}

std::size_t OperationQueueCore::count() const {
    std::lock_guard lock(mutex_);
    return executing_.size() + pending_.size();
}

std::vector<std::shared_ptr<Operation>> OperationQueueCore::operations() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Operation>> all = executing_;
    for (const auto& [key, operation] : pending_) all.push_back(operation);
    return all;
}

}  // namespace platform::dispatch::internal
