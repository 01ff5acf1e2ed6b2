/*
 * Keeps one function and runs it on whichever thread calls main(); an empty function makes the
 * operation do nothing instead of throwing std::bad_function_call.
 */
#include "Platform/Dispatch/BlockOperation.h"

namespace platform::dispatch {

BlockOperation::BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

std::shared_ptr<BlockOperation> BlockOperation::make(std::function<void()> block, int priority) {
    auto operation = std::make_shared<BlockOperation>(std::move(block));
    operation->setQueuePriority(priority);
    return operation;
}

void BlockOperation::main() {
    if (block_) block_();
}

}  // namespace platform::dispatch
