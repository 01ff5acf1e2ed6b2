// A type-erased publisher of values of type T that may fail with a platform::foundation::ErrorPtr.
//
// A publisher is a recipe: each sink() subscribes anew by calling its subscribe function with a fresh
// Subscriber. Publishers are cheap values; copies share the recipe. Make one with create() for a custom
// source, or take one from a subject, a future or a published field.
//
// Thread safety: sink() and receiveOn() may be called from any thread. Events reach handlers on the
// thread the source sends them from, unless receiveOn() moves them to a queue.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Reactive/AnyCancellable.h"
#include "Platform/Reactive/Completion.h"
#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/Subscriber.h"

#include <functional>
#include <memory>
#include <utility>

namespace platform::reactive {

template <class T>
class PLATFORM_REACTIVE_EXPORT Publisher {
public:
    using ValueHandler = std::function<void(const T&)>;
    using CompletionHandler = std::function<void(const Completion&)>;
    // Starts one subscription: delivers events through the subscriber (now or later, from any thread)
    // and returns the closure that ends it, or an empty function when there is nothing to end.
    using SubscribeFunction = std::function<std::function<void()>(Subscriber<T>)>;

    // A publisher that calls `subscribe` once per subscriber. The returned closure runs exactly once,
    // when that subscriber cancels (or its AnyCancellable is destroyed).
    static Publisher create(SubscribeFunction subscribe) {
        return Publisher(std::make_shared<const SubscribeFunction>(std::move(subscribe)));
    }

    // Subscribes with handlers for values and for the completion. Delivery stops when the returned
    // AnyCancellable is cancelled or destroyed; events already being delivered on other threads may
    // still complete.
    AnyCancellable sink(ValueHandler onValue, CompletionHandler onCompletion = {}) const {
        auto state = std::make_shared<internal::SubscriptionState<T>>(std::move(onValue), std::move(onCompletion));
        state->setCancelAction((*subscribe_)(Subscriber<T>(state)));
        return AnyCancellable([state] { state->cancel(); });
    }

    // The same events, each delivered by an async block on `queue`. On a serial queue (or the main
    // queue) they arrive in the order they were sent. Events still queued when the subscriber cancels
    // are dropped.
    Publisher receiveOn(std::shared_ptr<platform::dispatch::DispatchQueue> queue) const {
        return create([upstream = *this, queue = std::move(queue)](Subscriber<T> downstream) {
            auto inner = std::make_shared<AnyCancellable>(upstream.sink(
                [queue, downstream](const T& value) {
                    queue->async([downstream, value] { downstream.receive(value); });
                },
                [queue, downstream](const Completion& completion) {
                    queue->async([downstream, completion] { downstream.receive(completion); });
                }));
            return std::function<void()>([inner] { inner->cancel(); });
        });
    }

private:
    explicit Publisher(std::shared_ptr<const SubscribeFunction> subscribe) : subscribe_(std::move(subscribe)) {}

    std::shared_ptr<const SubscribeFunction> subscribe_;
};

}  // namespace platform::reactive
