/*
 * Carries one deferred call through an operation queue. start() claims the single run under
 * stateLock_, then either finishes at once or has main() call the stored block. The block's return
 * does not end the operation; adapterDidEmit() does, so whoever supplies the block must see that
 * it is called. The flags and the block share stateLock_, while executing and finished are tracked
 * by the base class.
 */
#include "Dastrel/Sources/Core/AdapterInvokeOperation.h"

namespace dastrel {

namespace {

int queuePriorityFor(AdapterRequestPriority priority) {
    switch (priority) {
        case AdapterRequestPriority::high: return platform::dispatch::QueuePriority::high;
        case AdapterRequestPriority::normal: return platform::dispatch::QueuePriority::normal;
        case AdapterRequestPriority::background: return platform::dispatch::QueuePriority::veryLow;
    }
    // Reached only by a value that is none of the enumerators, which a cast can produce; it is
    // queued as normal.
    return platform::dispatch::QueuePriority::normal;
}

}  // namespace

std::shared_ptr<AdapterInvokeOperation> AdapterInvokeOperation::make(AdapterRequestPriority adapterPriority) {
    return std::make_shared<AdapterInvokeOperation>(adapterPriority);
}

AdapterInvokeOperation::AdapterInvokeOperation(AdapterRequestPriority adapterPriority) {
    setQueuePriority(queuePriorityFor(adapterPriority));
}

void AdapterInvokeOperation::setWorkBlock(std::function<void()> block) {
    std::lock_guard lock(stateLock_);
    workBlock_ = std::move(block);
}

bool AdapterInvokeOperation::shouldNotStart() const {
    std::lock_guard lock(stateLock_);
    return shouldNotStart_;
}

void AdapterInvokeOperation::setShouldNotStart(bool value) {
    std::lock_guard lock(stateLock_);
    shouldNotStart_ = value;
}

void AdapterInvokeOperation::adapterDidEmit() { finish(); }

AdapterInvokeOperation::State AdapterInvokeOperation::state() const {
    if (isFinished()) return State::finished;
    if (isExecuting()) return State::executing;
    return State::ready;
}

std::string AdapterInvokeOperation::rawValue(State state) {
    switch (state) {
        case State::ready: return "Ready";
        case State::executing: return "Executing";
        case State::finished: return "Finished";
    }
    return "Ready";
}

void AdapterInvokeOperation::start() {
    bool skip;
    {
        // Deciding and leaving `ready` happen under one lock, so an unsubscribe either stops the
        // operation before it starts or comes after the block has been given its chance to run.
        std::lock_guard lock(stateLock_);
        if (started_) return;
        started_ = true;
        skip = shouldNotStart_;
    }
    // A refused move to executing ends the start here, with the block not run.
    if (!markExecuting()) return;
    if (skip) {
        finish();
        return;
    }
    main();
}

void AdapterInvokeOperation::main() {
    std::function<void()> block;
    {
        std::lock_guard lock(stateLock_);
        // Moved out under the lock but called without it: a block that calls setShouldNotStart()
        // or shouldNotStart() would otherwise lock the same mutex twice.
        block = std::move(workBlock_);
    }
    if (block) block();
}

bool AdapterInvokeOperation::isCancelled() const {
    std::lock_guard lock(stateLock_);
    // True only while a stop can still take effect: with shouldNotStart_ set it is true before
    // start() and false once started_ is set.
    return shouldNotStart_ && !started_;
}

}  // namespace dastrel
