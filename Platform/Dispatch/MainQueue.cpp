#include "Platform/Dispatch/MainQueue.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Internal/DispatchQueueImpl.h"

#include <mutex>
#include <stdexcept>

namespace platform::dispatch {

std::size_t MainQueue::drain() {
    auto queue = DispatchQueue::main();
    if (queue->isCurrent()) {
        throw std::logic_error("MainQueue::drain called from a block running on the main queue");
    }
    return queue->impl_->drain(queue.get());
}

std::size_t MainQueue::pendingCount() {
    auto queue = DispatchQueue::main();
    std::lock_guard lock(queue->impl_->mutex);
    return queue->impl_->pending.size();
}

void MainQueue::setWakeUpHandler(std::function<void()> handler) {
    auto queue = DispatchQueue::main();
    std::lock_guard lock(queue->impl_->mutex);
    queue->impl_->wakeUpHandler = std::move(handler);
}

}  // namespace platform::dispatch
