// A single result that arrives once, usable as a publisher.
//
// The body runs at construction (whether or not anyone subscribes) and gets a promise. The first call
// of the promise fixes the result; later calls are ignored. Each subscriber, whenever it subscribes,
// receives the result once: a value followed by `finished`, or a failure. Copies of a Future share
// one result.
//
// Thread safety: the promise may be called from any thread; subscribers that were waiting receive the
// result on that thread, later subscribers on the thread that subscribes.
#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/Publisher.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace platform::reactive {

template <class T>
class PLATFORM_REACTIVE_EXPORT Future {
    static_assert(!std::is_void_v<T>, "a Future publishes a value");

public:
    using Promise = std::function<void(platform::foundation::Result<T>)>;

    // Runs `body` now, on the calling thread. An exception from `body` reaches the caller.
    explicit Future(const std::function<void(Promise)>& body) : state_(std::make_shared<State>()) {
        body([state = state_](platform::foundation::Result<T> result) { state->fulfil(std::move(result)); });
    }

    // The result, once the promise was called.
    std::optional<platform::foundation::Result<T>> result() const {
        std::lock_guard lock(state_->mutex);
        return state_->result;
    }

    Publisher<T> publisher() const {
        return Publisher<T>::create(
            [state = state_](Subscriber<T> subscriber) { return state->subscribe(subscriber); });
    }
    operator Publisher<T>() const { return publisher(); }

    AnyCancellable sink(typename Publisher<T>::ValueHandler onValue,
                        typename Publisher<T>::CompletionHandler onCompletion = {}) const {
        return publisher().sink(std::move(onValue), std::move(onCompletion));
    }

private:
    struct State : std::enable_shared_from_this<State> {
        void fulfil(platform::foundation::Result<T> outcome) {
            std::map<std::uint64_t, Subscriber<T>> waiting;
            {
                std::lock_guard lock(mutex);
                if (result) return;
                result.emplace(std::move(outcome));
                waiting.swap(subscribers);
            }
            for (auto& [id, subscriber] : waiting) deliver(subscriber, *result);
        }

        std::function<void()> subscribe(const Subscriber<T>& subscriber) {
            std::uint64_t id = 0;
            {
                std::lock_guard lock(mutex);
                if (!result) {
                    id = nextId++;
                    subscribers.emplace(id, subscriber);
                }
            }
            if (id == 0) {
                // The result never changes once set, so it can be read without the lock.
                deliver(subscriber, *result);
                return {};
            }
            return [weakState = this->weak_from_this(), id] {
                if (auto state = weakState.lock()) {
                    std::lock_guard lock(state->mutex);
                    state->subscribers.erase(id);
                }
            };
        }

        static void deliver(const Subscriber<T>& subscriber, const platform::foundation::Result<T>& outcome) {
            if (outcome.isSuccess()) {
                subscriber.receive(outcome.value());
                subscriber.receive(Completion::finished());
            } else {
                subscriber.receive(Completion::failure(outcome.error()));
            }
        }

        std::mutex mutex;
        std::optional<platform::foundation::Result<T>> result;
        std::map<std::uint64_t, Subscriber<T>> subscribers;
        std::uint64_t nextId = 1;
    };

    std::shared_ptr<State> state_;
};

}  // namespace platform::reactive
