// The state of one subscription: the subscriber's handlers, whether it was cancelled, and the action
// that ends the publisher's side of it.
//
// Thread safety: events may arrive from any thread; cancel() from any thread. Handlers run outside the
// lock, so they may cancel their own subscription. Internal to Platform/Reactive.
#pragma once

#include "Platform/Reactive/Completion.h"
#include "Platform/Reactive/Export.h"

#include <functional>
#include <memory>
#include <mutex>

namespace platform::reactive::internal {

template <class T>
class PLATFORM_REACTIVE_EXPORT SubscriptionState {
public:
    using ValueHandler = std::function<void(const T&)>;
    using CompletionHandler = std::function<void(const Completion&)>;

    SubscriptionState(ValueHandler onValue, CompletionHandler onCompletion)
        : handlers_(std::make_shared<const Handlers>(Handlers{std::move(onValue), std::move(onCompletion)})) {}
    SubscriptionState(const SubscriptionState&) = delete;
    SubscriptionState& operator=(const SubscriptionState&) = delete;

    void receive(const T& value) const {
        auto handlers = current();
        if (handlers && handlers->onValue) handlers->onValue(value);
    }

    void receive(const Completion& completion) const {
        auto handlers = current();
        if (handlers && handlers->onCompletion) handlers->onCompletion(completion);
    }

    // Keeps `action` to run on cancel; runs it at once when the subscription was cancelled already.
    void setCancelAction(std::function<void()> action) {
        {
            std::lock_guard lock(mutex_);
            if (!cancelled_) {
                cancelAction_ = std::move(action);
                return;
            }
        }
        if (action) action();
    }

    // Stops delivery, drops the handlers and runs the cancel action. Calls after the first do nothing.
    void cancel() {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            cancelled_ = true;
            handlers_.reset();
            action = std::move(cancelAction_);
            cancelAction_ = nullptr;
        }
        if (action) action();
    }

    bool isCancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    struct Handlers {
        ValueHandler onValue;
        CompletionHandler onCompletion;
    };

    std::shared_ptr<const Handlers> current() const {
        std::lock_guard lock(mutex_);
        return handlers_;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const Handlers> handlers_;
    bool cancelled_ = false;
    std::function<void()> cancelAction_;
};

}  // namespace platform::reactive::internal
