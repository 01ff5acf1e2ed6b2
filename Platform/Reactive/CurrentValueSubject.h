// A subject that keeps its latest value: each new subscriber receives that value at once, then every
// value sent later.
//
// After a completion is sent, later sends are ignored (the value stays) and new subscribers receive
// only that completion.
//
// Thread safety: as PassthroughSubject. value() may be read from any thread.
#pragma once

#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/Internal/SubjectCore.h"
#include "Platform/Reactive/Publisher.h"

#include <memory>
#include <utility>

namespace platform::reactive {

template <class T>
class PLATFORM_REACTIVE_EXPORT CurrentValueSubject {
public:
    explicit CurrentValueSubject(T initial) : core_(std::make_shared<internal::SubjectCore<T>>(std::move(initial))) {}
    CurrentValueSubject(const CurrentValueSubject&) = delete;
    CurrentValueSubject& operator=(const CurrentValueSubject&) = delete;

    T value() const { return core_->value(); }

    // Stores `value`, then passes it to the subscribers.
    void send(const T& value) { core_->send(value); }
    // Changes the kept value in place, then passes it to the subscribers.
    template <class Change>
    void modify(Change&& change) {
        core_->modify(std::forward<Change>(change));
    }
    // Looks at the kept value without copying it; `look` must not use this subject.
    template <class Look>
    decltype(auto) read(Look&& look) const {
        return core_->read(std::forward<Look>(look));
    }
    void sendCompletion(const Completion& completion) { core_->sendCompletion(completion); }

    Publisher<T> publisher() const { return core_->publisher(); }

    AnyCancellable sink(typename Publisher<T>::ValueHandler onValue,
                        typename Publisher<T>::CompletionHandler onCompletion = {}) const {
        return publisher().sink(std::move(onValue), std::move(onCompletion));
    }

private:
    std::shared_ptr<internal::SubjectCore<T>> core_;
};

}  // namespace platform::reactive
