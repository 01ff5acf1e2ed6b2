// Runs operations on worker threads, at most `maxConcurrentOperationCount` at once.
//
// Whenever a slot is free the queue starts, among its ready operations, the one with the highest queue
// priority, and among equal priorities the one added first. An operation holds its slot until it has
// finished, which for an asynchronous operation may be long after start() returned. The queue keeps
// itself and its operations alive until they have finished, even after the OperationQueue object is
// destroyed.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Dispatch/BlockOperation.h"
#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/Operation.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::dispatch {

namespace internal {
class OperationQueueCore;
}

class PLATFORM_DISPATCH_EXPORT OperationQueue {
public:
    // The count that lets the system choose (the number of cores, at least 2).
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(std::string name = {});
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;
    ~OperationQueue();

    const std::string& name() const;

    // Sets how many operations may execute at once: `count` >= 1, 0 (nothing new starts), or
    // defaultMaxConcurrentOperationCount. Operations already executing keep running.
    // REQUIRES: count >= -1 (else throws std::invalid_argument).
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // Adds `operation`, which runs once it is ready and a slot is free.
    // REQUIRES: the operation is in no queue and has not started (else throws std::invalid_argument).
    void addOperation(const std::shared_ptr<Operation>& operation);
    // Adds a block operation of normal priority that runs `block`, and returns it.
    std::shared_ptr<BlockOperation> addOperation(std::function<void()> block);

    // Cancels every operation of the queue: pending ones finish without running, executing ones are
    // told through isCancelled().
    void cancelAllOperations();

    // Blocks until every operation added so far, and every one added meanwhile, has finished.
    // REQUIRES: not called from an operation's start() on this queue (else throws std::logic_error).
    void waitUntilAllOperationsAreFinished();

    // The operations that have not finished yet (pending and executing).
    std::size_t operationCount() const;
    std::vector<std::shared_ptr<Operation>> operations() const;

private:
    std::shared_ptr<internal::OperationQueueCore> core_;
};

}  // namespace platform::dispatch
