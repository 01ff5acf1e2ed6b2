/*
 * Forwards its calls to a shared core that holds the queue's state, so this object is only a
 * handle and can go away while operations still run.
 */
#include "Platform/Dispatch/OperationQueue.h"

#include "Platform/Dispatch/Internal/OperationQueueCore.h"

namespace platform::dispatch {

OperationQueue::OperationQueue(std::string name)
    : core_(std::make_shared<internal::OperationQueueCore>(std::move(name))) {}

// Lets go of this handle's reference to the core, neither cancelling operations nor waiting for
// them.
OperationQueue::~OperationQueue() = default;

const std::string& OperationQueue::name() const { return core_->name; }

void OperationQueue::setMaxConcurrentOperationCount(int count) { core_->setMaxCount(count); }

int OperationQueue::maxConcurrentOperationCount() const { return core_->maxCount(); }

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) { core_->add(operation); }

std::shared_ptr<BlockOperation> OperationQueue::addOperation(std::function<void()> block) {
    auto operation = BlockOperation::make(std::move(block));
    // From here a worker may run the block, so it may have finished before the caller receives the
    // operation.
    core_->add(operation);
    return operation;
}

void OperationQueue::cancelAllOperations() { core_->cancelAll(); }

void OperationQueue::waitUntilAllOperationsAreFinished() { core_->waitUntilAllFinished(); }

std::size_t OperationQueue::operationCount() const { return core_->count(); }

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const { return core_->operations(); }

}  // namespace platform::dispatch
