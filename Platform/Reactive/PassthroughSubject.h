// A subject that passes each sent value to the subscribers it has at that moment.
//
// After a completion is sent, later sends are ignored and new subscribers receive that completion at
// once. Publishers taken from the subject keep its state alive.
//
// Thread safety: send() and sendCompletion() may be called from any thread; subscribers receive events
// on the sending thread. Values sent from several threads at once may reach a subscriber concurrently
// and in either order; use Publisher::receiveOn with a serial queue to serialise them.
#pragma once

#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/Internal/SubjectCore.h"
#include "Platform/Reactive/Publisher.h"

#include <memory>
#include <optional>

namespace platform::reactive {

template <class T>
class PLATFORM_REACTIVE_EXPORT PassthroughSubject {
public:
    PassthroughSubject() : core_(std::make_shared<internal::SubjectCore<T>>(std::nullopt)) {}
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    void send(const T& value) { core_->send(value); }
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
