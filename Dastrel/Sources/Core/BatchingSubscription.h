// The record of one open subscription, kept by the data services (adapter subscriptions) and by the
// draft managers (change listeners): where results go, when it was requested, whether it has delivered
// anything yet, the queued operation that carries it until its first answer, and the part that ends it.
//
// Thread safety: hasEmitted and adapterOperation are guarded by the record's own mutex; the callback
// and the unsubscribable part are fixed at creation.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterInvokeOperation.h"
#include "Dastrel/Sources/Core/BatchUnsubscribable.h"
#include "Platform/Dispatch/DispatchClock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace dastrel {

template <class Callback, class Unsubscribable>
class DASTREL_EXPORT BatchingSubscription {
public:
    // `preparedDate` is now on the dispatch clock.
    BatchingSubscription(Callback callback, std::shared_ptr<Unsubscribable> unsubscribable)
        : callback(std::move(callback)),
          preparedDate(platform::dispatch::currentClock().uptime()),
          unsubscribable_(std::move(unsubscribable)) {}
    BatchingSubscription(const BatchingSubscription&) = delete;
    BatchingSubscription& operator=(const BatchingSubscription&) = delete;

    const Callback callback;
    // Uptime of the dispatch clock at creation; the data service's watchdog measures from it.
    const platform::dispatch::Duration preparedDate;

    bool hasEmitted() const {
        std::lock_guard lock(mutex_);
        return hasEmitted_;
    }
    void setHasEmitted(bool value) {
        std::lock_guard lock(mutex_);
        hasEmitted_ = value;
    }
    // Sets hasEmitted and returns whether it was clear before, in one step.
    bool markEmitted() {
        std::lock_guard lock(mutex_);
        return !std::exchange(hasEmitted_, true);
    }

    std::shared_ptr<AdapterInvokeOperation> adapterOperation() const {
        std::lock_guard lock(mutex_);
        return adapterOperation_;
    }
    void setAdapterOperation(std::shared_ptr<AdapterInvokeOperation> operation) {
        std::lock_guard lock(mutex_);
        adapterOperation_ = std::move(operation);
    }
    // Takes the operation out (leaving none) and returns it.
    std::shared_ptr<AdapterInvokeOperation> takeAdapterOperation() {
        std::lock_guard lock(mutex_);
        return std::exchange(adapterOperation_, nullptr);
    }

    const std::shared_ptr<Unsubscribable>& unsubscribable() const { return unsubscribable_; }

    // Runs the unsubscribable part's current closure, if any, then stores `closure` in its place.
    void setUnsubscribe(std::function<void()> closure) {
        auto current = unsubscribable_->unsubscribe();
        if (current) current();
        unsubscribable_->setUnsubscribe(std::move(closure));
    }

private:
    mutable std::mutex mutex_;
    bool hasEmitted_ = false;
    std::shared_ptr<AdapterInvokeOperation> adapterOperation_;
    const std::shared_ptr<Unsubscribable> unsubscribable_;
};

}  // namespace dastrel
