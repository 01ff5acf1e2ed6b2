/*
 * Turns the public queue calls into items for the queue's Impl, which decides when each may start.
 * Asynchronous blocks go to the worker pool, or wait for a drain on the main queue. Delayed blocks
 * first sit with the shared timer service and come back through async(). A sync call waits for its
 * turn and then runs on the caller's thread, except on the main queue, where the caller sleeps
 * until the draining thread has run the function.
 */
#include "Platform/Dispatch/DispatchQueue.h"

#include "Platform/Dispatch/Internal/DispatchQueueImpl.h"
#include "Platform/Dispatch/Internal/TimerService.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform::dispatch {

namespace {

const char* qosName(QualityOfService qos) {
    switch (qos) {
        case QualityOfService::userInteractive: return "user-interactive";
        case QualityOfService::userInitiated: return "user-initiated";
        case QualityOfService::standard: return "default";
        case QualityOfService::utility: return "utility";
        case QualityOfService::background: return "background";
    }
    return "default";
}

}  // namespace

DispatchQueue::DispatchQueue(Token, std::string label, Kind kind, QualityOfService qos)
    : impl_(std::make_unique<Impl>(std::move(label), kind, qos)) {}

DispatchQueue::~DispatchQueue() = default;

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label, QualityOfService qos) {
    return std::make_shared<DispatchQueue>(Token{}, std::move(label), Kind::serial, qos);
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeConcurrent(std::string label, QualityOfService qos) {
    return std::make_shared<DispatchQueue>(Token{}, std::move(label), Kind::concurrent, qos);
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(QualityOfService qos) {
    // Never destroyed, like the worker pool their blocks run on.
    static auto* queues = [] {
        // The array is indexed by the enum's numeric value, so those values must stay within 0 to
        // 4. Another quality-of-service class needs a larger array and an entry in the loop below.
        auto* made = new std::array<std::shared_ptr<DispatchQueue>, 5>();
        for (auto qos : {QualityOfService::userInteractive, QualityOfService::userInitiated, QualityOfService::standard,
                         QualityOfService::utility, QualityOfService::background}) {
            (*made)[static_cast<std::size_t>(qos)] =
                std::make_shared<DispatchQueue>(Token{}, std::string("global.") + qosName(qos), Kind::concurrent, qos);
        }
        return made;
    }();
    return (*queues)[static_cast<std::size_t>(qos)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    // The pointer is never deleted, so the main queue stays usable while other static objects are
    // being destroyed at exit.
    static auto* queue = new std::shared_ptr<DispatchQueue>(
        std::make_shared<DispatchQueue>(Token{}, "main", Kind::main, QualityOfService::userInteractive));
    return *queue;
}

const std::string& DispatchQueue::label() const { return impl_->label; }

DispatchQueue::Kind DispatchQueue::kind() const { return impl_->kind; }

QualityOfService DispatchQueue::qualityOfService() const { return impl_->qos; }

bool DispatchQueue::isCurrent() const {
    return std::find(internal::currentQueues.begin(), internal::currentQueues.end(), this) !=
           internal::currentQueues.end();
}

void DispatchQueue::async(Block block) {
    // Blocks of serial and main queues are marked exclusive, which is what makes them run one at a
    // time. The null ticket marks a block with no sync caller waiting for it.
    impl_->enqueue(shared_from_this(), Impl::Item{std::move(block), impl_->kind != Kind::concurrent, nullptr});
}

void DispatchQueue::asyncBarrier(Block block) {
    impl_->enqueue(shared_from_this(), Impl::Item{std::move(block), true, nullptr});
}

void DispatchQueue::asyncAfter(Duration delay, Block block) {
    // The timer's reference keeps the queue alive until it fires. The block takes its place in the
    // queue only then, behind the blocks enqueued during the delay.
    internal::TimerService::shared().schedule(
        delay, [self = shared_from_this(), block = std::move(block)] { self->async(block); });
}

void DispatchQueue::syncBlock(const std::function<void()>& fn, bool barrier) {
    // The record covers every queue on this thread's stack, so a sync from A to B and back to A is
    // caught too. Waiting there would never end, as the outer block cannot finish first.
    if (isCurrent()) {
        throw std::logic_error("DispatchQueue::sync onto \"" + impl_->label +
                               "\" from a block already running on it would deadlock");
    }
    auto self = shared_from_this();
    if (impl_->kind != Kind::main) {
        // On a serial queue every sync is exclusive, barrier or not; on a concurrent queue a plain
        // sync may run beside other blocks.
        impl_->runSyncHere(self, fn, barrier || impl_->kind == Kind::serial);
        return;
    }
    struct Outcome {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::exception_ptr error;
    };
    // Both threads own the outcome, because the draining thread may still be unlocking its mutex
    // when the caller wakes and returns. The function itself can be captured by reference, since
    // the caller stays here until it has run.
    auto outcome = std::make_shared<Outcome>();
    impl_->enqueue(self, Impl::Item{[&fn, outcome] {
                                        // An exception is stored rather than let out into the
                                        // drain loop, then rethrown on the thread that called
                                        // sync.
                                        std::exception_ptr error;
                                        try {
                                            fn();
                                        } catch (...) {
                                            error = std::current_exception();
                                        }
                                        std::lock_guard lock(outcome->mutex);
                                        outcome->error = error;
                                        outcome->done = true;
                                        outcome->doneChanged.notify_all();
                                    },
                                    true, nullptr});
    std::unique_lock lock(outcome->mutex);
    outcome->doneChanged.wait(lock, [&outcome] { return outcome->done; });
    if (outcome->error) std::rethrow_exception(outcome->error);
}

}  // namespace platform::dispatch
