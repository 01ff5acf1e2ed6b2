// The state behind an OperationQueue, shared with its operations so that a finishing or cancelled
// operation can tell its queue to start the next one.
//
// Lock order: the queue's mutex may be held while an operation's mutex is taken, never the other way.
//
// Thread safety: every operation may be called from any thread. Internal to Platform/Dispatch.
#pragma once

#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/Operation.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::dispatch::internal {

class PLATFORM_DISPATCH_EXPORT OperationQueueCore : public std::enable_shared_from_this<OperationQueueCore> {
public:
    explicit OperationQueueCore(std::string name);
    OperationQueueCore(const OperationQueueCore&) = delete;
    OperationQueueCore& operator=(const OperationQueueCore&) = delete;

    void add(const std::shared_ptr<Operation>& operation);
    // Starts ready operations, best first, while slots are free.
    void schedule();
    // Frees the slot (or the pending place) of a finished operation.
    void operationFinished(const Operation* operation);

    void setMaxCount(int count);
    int maxCount() const;
    void cancelAll();
    void waitUntilAllFinished();
    std::size_t count() const;
    std::vector<std::shared_ptr<Operation>> operations() const;

    const std::string name;

private:
    // Waiting operations are kept best first: higher priority, then earlier addition. The priority is
    // the one the operation had when it was added.
    struct PendingKey {
        int priority;
        std::uint64_t sequence;
        bool operator<(const PendingKey& other) const {
            return priority != other.priority ? priority > other.priority : sequence < other.sequence;
        }
    };

    std::size_t limit() const;

    mutable std::mutex mutex_;
    std::condition_variable allFinished_;
    int maxCount_;
    std::uint64_t nextSequence_ = 0;
    std::map<PendingKey, std::shared_ptr<Operation>> pending_;
    std::unordered_map<const Operation*, PendingKey> pendingKeys_;
    std::vector<std::shared_ptr<Operation>> executing_;
    // Set while the queue has operations, so that they run even when the OperationQueue is gone.
    std::shared_ptr<OperationQueueCore> keepAlive_;
};

}  // namespace platform::dispatch::internal
