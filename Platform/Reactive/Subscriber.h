// The receiving end of one subscription, handed to a publisher's subscribe function.
//
// The publisher pushes values and completions through it as they come (there is no demand to
// consult). Events sent after the subscriber cancelled are dropped. A completion does not end the
// subscription: a publisher that sends values after a failure still has them delivered (the subjects
// and futures of this layer never do that). Copies refer to the same subscription.
//
// Thread safety: receive() may be called from any thread; the subscriber's handlers run on the calling
// thread. A publisher that sends from several threads at once gets its handlers called concurrently.
#pragma once

#include "Platform/Reactive/Completion.h"
#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/Internal/SubscriptionState.h"

#include <memory>

namespace platform::reactive {

template <class T>
class Publisher;

template <class T>
class PLATFORM_REACTIVE_EXPORT Subscriber {
public:
    // Delivers a value, unless the subscription was cancelled.
    void receive(const T& value) const { state_->receive(value); }
    // Delivers a completion, unless the subscription was cancelled.
    void receive(const Completion& completion) const { state_->receive(completion); }

    bool isCancelled() const { return state_->isCancelled(); }

    // Distinct for every subscription, equal for copies of one subscriber.
    const void* identifier() const { return state_.get(); }

private:
    friend class Publisher<T>;
    explicit Subscriber(std::shared_ptr<internal::SubscriptionState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<internal::SubscriptionState<T>> state_;
};

}  // namespace platform::reactive
