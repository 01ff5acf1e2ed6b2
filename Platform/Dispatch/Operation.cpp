/*
 * Moves an operation one way from pending through executing to finished, and tells those who wait
 * for it. Finishing wakes waiting threads, runs the completion block, lets dependents recheck
 * their readiness and lastly frees the place in the queue. Each operation guards its fields with
 * its own mutex, which is released before calls into the queue or another operation.
 */
#include "Platform/Dispatch/Operation.h"

#include "Platform/Dispatch/Internal/OperationQueueCore.h"

#include <algorithm>
#include <stdexcept>

namespace platform::dispatch {

Operation::Operation() = default;

Operation::~Operation() = default;

void Operation::start() {
    if (!markExecuting()) return;
    // A cancelled operation skips main() but still finishes, so its waiters, dependents and queue
    // are not left hanging.
    if (!isCancelled()) main();
    markFinished();
}

void Operation::main() {}

void Operation::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    readinessMayHaveChanged();
}

bool Operation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool Operation::isReady() const {
    // Cancelling overrides unfinished dependencies, so the queue can start the operation at once
    // and let it finish without main().
    if (isCancelled()) return true;
    // Iterates over a copy, so this operation's mutex is not held while a dependency's is taken.
    for (const auto& dependency : dependencies()) {
        if (!dependency->isFinished()) return false;
    }
    return true;
}

bool Operation::isAsynchronous() const { return false; }

bool Operation::isExecuting() const {
    std::lock_guard lock(mutex_);
    return state_ == State::executing;
}

bool Operation::isFinished() const {
    std::lock_guard lock(mutex_);
    return state_ == State::finished;
}

int Operation::queuePriority() const {
    std::lock_guard lock(mutex_);
    return priority_;
}

void Operation::setQueuePriority(int priority) {
    std::lock_guard lock(mutex_);
    priority_ = priority;
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
    if (operation.get() == this) throw std::invalid_argument("an operation cannot depend on itself");
    {
        std::lock_guard lock(mutex_);
        dependencies_.push_back(operation);
    }
    // The two mutexes are taken one after the other, never together, so two threads linking the
    // same operations in opposite directions cannot deadlock.
    std::lock_guard lock(operation->mutex_);
    // The link back is weak because the dependent already owns its dependency; two strong links
    // would keep both alive.
    operation->dependents_.push_back(weak_from_this());
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
    {
        std::lock_guard lock(mutex_);
        auto found = std::find(dependencies_.begin(), dependencies_.end(), operation);
        if (found == dependencies_.end()) return;
        // Removes one entry only: a dependency added twice must be removed twice.
        dependencies_.erase(found);
    }
    readinessMayHaveChanged();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
    std::lock_guard lock(mutex_);
    return dependencies_;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

void Operation::waitUntilFinished() const {
    std::unique_lock lock(mutex_);
    finishedChanged_.wait(lock, [this] { return state_ == State::finished; });
}

bool Operation::markExecuting() {
    std::lock_guard lock(mutex_);
    if (state_ != State::pending) return false;
    state_ = State::executing;
    return true;
}

void Operation::markFinished() {
    std::function<void()> completion;
    std::vector<std::weak_ptr<Operation>> dependents;
    std::shared_ptr<internal::OperationQueueCore> queue;
    {
        std::lock_guard lock(mutex_);
        // A repeated call stops here, so the completion block and the notifications happen once.
        if (state_ == State::finished) return;
        state_ = State::finished;
        completion = std::move(completionBlock_);
        completionBlock_ = nullptr;
        dependents = dependents_;
        queue = queue_.lock();
        // Waiters may wake before the completion block below has run or ended.
        finishedChanged_.notify_all();
    }
    if (completion) completion();
    for (auto& weakDependent : dependents) {
        if (auto dependent = weakDependent.lock()) dependent->readinessMayHaveChanged();
    }
    if (queue) queue->operationFinished(this);
}

void Operation::attach(const std::shared_ptr<internal::OperationQueueCore>& queue) {
    std::lock_guard lock(mutex_);
    // attached_ is never reset, so an operation cannot join a second queue even after the first is
    // gone.
    if (attached_ || state_ != State::pending) {
        throw std::invalid_argument("an operation can be added to one queue only, before it starts");
    }
    attached_ = true;
    queue_ = queue;
}

void Operation::readinessMayHaveChanged() const {
    std::shared_ptr<internal::OperationQueueCore> queue;
    {
        std::lock_guard lock(mutex_);
        queue = queue_.lock();
    }
    // Called with mutex_ released, because the queue takes its own mutex first and operation
    // mutexes after it.
    if (queue) queue->schedule();
}

}  // namespace platform::dispatch
