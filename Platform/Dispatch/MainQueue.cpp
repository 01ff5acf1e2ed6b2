/*
 * Gives the main thread's owner control over the shared main queue, whose pending blocks and
 * wake-up handler live in the queue's implementation under its mutex. The only state kept here is
 * the id of a named owner thread, held in an atomic so that isMainThread can read it without a
 * lock.
 */
#include "Platform/Dispatch/MainQueue.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Internal/DispatchQueueImpl.h"
#include "Platform/Dispatch/Internal/ExitSequence.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::dispatch {

namespace {

// The named owner of the main queue; the default id means "the process's initial thread".
std::atomic<std::thread::id> namedMainThread;

}  // namespace

std::size_t MainQueue::drain() {
    auto queue = DispatchQueue::main();
    // Refuses nested drains, since a running block would otherwise start the blocks queued behind
    // it before it had ended itself.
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

bool MainQueue::isMainThread() {
    const auto named = namedMainThread.load(std::memory_order_acquire);
    // On Linux the initial thread's id equals the process id, so no setup is needed until a host
    // names another thread.
    const bool owner = named == std::thread::id() ? gettid() == getpid() : named == std::this_thread::get_id();
    return owner || DispatchQueue::main()->isCurrent();
}

void MainQueue::setMainThread() {
    internal::watchMainThreadForExit();
    namedMainThread.store(std::this_thread::get_id(), std::memory_order_release);
}

}  // namespace platform::dispatch
