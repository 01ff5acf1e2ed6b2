/*
 * Manages the end of one adapter subscription, where the script's unsubscribe function may arrive
 * before or after the native side unsubscribes. Whichever comes second triggers the script call,
 * which is queued on the unsubscribe queue. The flags, the function and the closures share one
 * mutex, and foreign code runs only after it is released.
 */
#include "Dastrel/Sources/Core/WireSubscription.h"

#include "Platform/Dispatch/BlockOperation.h"
#include "Platform/Script/ScriptContext.h"

namespace dastrel {

using platform::script::ScriptValue;

std::shared_ptr<WireSubscription> WireSubscription::make(
    std::string adapterId, std::string config, std::optional<AdapterRequestContext> requestContext,
    std::shared_ptr<platform::dispatch::OperationQueue> unsubscribeQueue) {
    auto subscription = std::make_shared<WireSubscription>(std::move(adapterId), std::move(config),
                                                           std::move(requestContext), std::move(unsubscribeQueue));
    // A strong pointer here would form a cycle, since the subscription stores this closure itself.
    // The closure is wired after construction because a weak pointer needs the shared owner to
    // exist.
    std::weak_ptr<WireSubscription> weak = subscription;
    subscription->unsubscribe_ = [weak] {
        if (auto strong = weak.lock()) strong->runUnsubscribeAction();
    };
    return subscription;
}

WireSubscription::WireSubscription(std::string adapterId, std::string config,
                                   std::optional<AdapterRequestContext> requestContext,
                                   std::shared_ptr<platform::dispatch::OperationQueue> unsubscribeQueue)
    : adapterId_(std::move(adapterId)),
      config_(std::move(config)),
      requestContext_(std::move(requestContext)),
      unsubscribeQueue_(std::move(unsubscribeQueue)) {}

bool WireSubscription::wasRemovedFromDataService() const {
    std::lock_guard lock(mutex_);
    return wasRemovedFromDataService_;
}

void WireSubscription::setWasRemovedFromDataService(bool value) {
    std::lock_guard lock(mutex_);
    wasRemovedFromDataService_ = value;
}

bool WireSubscription::cleanedUpBeforeFunctionSet() const {
    std::lock_guard lock(mutex_);
    return cleanedUpBeforeFunctionSet_;
}

bool WireSubscription::jsAlreadyCalled() const {
    std::lock_guard lock(mutex_);
    return jsAlreadyCalled_;
}

std::function<void()> WireSubscription::unsubscribe() const {
    std::lock_guard lock(mutex_);
    return unsubscribe_;
}

void WireSubscription::setUnsubscribe(std::function<void()> closure) {
    std::lock_guard lock(mutex_);
    unsubscribe_ = std::move(closure);
}

bool WireSubscription::hasUnsubscribeFunc() const {
    std::lock_guard lock(mutex_);
    return unsubscribeFunc_.has_value();
}

// The caller must hold mutex_. Setting the flag together with the take means that two racing
// unsubscribes cannot both get the function.
std::optional<ScriptValue> WireSubscription::takeUncalledFunction() {
    if (!unsubscribeFunc_ || jsAlreadyCalled_) return std::nullopt;
    jsAlreadyCalled_ = true;
    auto function = std::move(unsubscribeFunc_);
    // A moved-from optional still counts as holding a value, so it is cleared explicitly;
    // otherwise hasUnsubscribeFunc would keep returning true.
    unsubscribeFunc_.reset();
    return function;
}

void WireSubscription::runUnsubscribeAction() {
    std::optional<ScriptValue> function;
    {
        std::lock_guard lock(mutex_);
        function = takeUncalledFunction();
        // Remembers the request for setUnsubscribeFunc and setCleanupFunc. A repeated call after
        // the function was taken sets this flag too.
        if (!function) cleanedUpBeforeFunctionSet_ = true;
    }
    if (function) schedule(std::move(*function));
}

void WireSubscription::runUnsubscribe() {
    auto action = unsubscribe();
    if (action) action();
}

// Stores the function and reads the flag under one lock, so a concurrent unsubscribe either finds
// the function or is noticed here. Example: unsubscribe runs first and sets the flag; the function
// then arrives, runUnsubscribe takes it and schedules it. A function being replaced is scheduled
// if it was not yet called.
void WireSubscription::setUnsubscribeFunc(std::optional<ScriptValue> function) {
    std::optional<ScriptValue> previous;
    bool cleanedUp;
    {
        std::lock_guard lock(mutex_);
        previous = takeUncalledFunction();
        unsubscribeFunc_ = std::move(function);
        cleanedUp = cleanedUpBeforeFunctionSet_;
    }
    if (previous) schedule(std::move(*previous));
    if (cleanedUp) runUnsubscribe();
}

// Keeps the cleanup for the cleanup handle, or runs it at once when the flag shows that
// unsubscribing came first.
void WireSubscription::setCleanupFunc(std::function<void()> cleanup) {
    {
        std::lock_guard lock(mutex_);
        if (!cleanedUpBeforeFunctionSet_ || !cleanup) {
            cleanupFunc_ = std::move(cleanup);
            return;
        }
        cleanupFunc_ = nullptr;
    }
    cleanup();
}

// The handle holds a strong reference, so the subscription lives as long as the handle does. A
// second call finds the cleanup already moved out and does not run it again.
std::function<void()> WireSubscription::cleanupHandle() {
    return [self = shared_from_this()] {
        std::optional<ScriptValue> function;
        std::function<void()> cleanup;
        {
            std::lock_guard lock(self->mutex_);
            // Must come before the take, which empties unsubscribeFunc_ and would make every
            // cleanup look early.
            if (!self->unsubscribeFunc_) self->cleanedUpBeforeFunctionSet_ = true;
            function = self->takeUncalledFunction();
            self->unsubscribeFunc_.reset();
            cleanup = std::move(self->cleanupFunc_);
            self->cleanupFunc_ = nullptr;
        }
        if (function) self->schedule(std::move(*function));
        if (cleanup) cleanup();
    };
}

void WireSubscription::schedule(ScriptValue function) {
    auto operation = platform::dispatch::BlockOperation::make(
        [function = std::move(function)] {
            auto context = function.context();
            // The context may be gone by the time the operation runs; the script call is then
            // dropped.
            if (!context) return;
            context->perform([function] { function.call({}); });
        },
        platform::dispatch::QueuePriority::veryHigh);
    unsubscribeQueue_->addOperation(operation);
}

}  // namespace dastrel
