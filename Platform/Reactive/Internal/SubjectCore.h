// The subscribers of a subject, and for a current-value subject its value.
//
// Sending takes a snapshot of the subscribers under the lock and delivers outside it, so handlers may
// send, subscribe or cancel. After the first completion further sends are ignored and new subscribers
// get that completion at once.
//
// Thread safety: every operation may be called from any thread. Internal to Platform/Reactive.
#pragma once

#include "Platform/Reactive/Completion.h"
#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/Publisher.h"
#include "Platform/Reactive/Subscriber.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::reactive::internal {

template <class T>
class PLATFORM_REACTIVE_EXPORT SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    // A subject without a value when `initial` is empty, else one that keeps its latest value and
    // replays it to each new subscriber.
    explicit SubjectCore(std::optional<T> initial) : current_(std::move(initial)) {}

    void send(const T& value) {
        std::vector<Subscriber<T>> targets;
        {
            std::lock_guard lock(mutex_);
            if (completion_) return;
            if (current_) current_ = value;
            targets = snapshot();
        }
        for (auto& subscriber : targets) subscriber.receive(value);
    }

    // Changes the kept value in place by `change(T&)`, then passes it to the subscribers (a copy is made
    // only when there are any). REQUIRES: made with an initial value.
    template <class Change>
    void modify(Change&& change) {
        std::vector<Subscriber<T>> targets;
        std::optional<T> sent;
        {
            std::lock_guard lock(mutex_);
            if (completion_) return;
            change(*current_);
            targets = snapshot();
            if (!targets.empty()) sent = *current_;
        }
        for (auto& subscriber : targets) subscriber.receive(*sent);
    }

    // What `look(const T&)` returns, called under the lock, so it must not use this subject.
    // REQUIRES: made with an initial value.
    template <class Look>
    decltype(auto) read(Look&& look) const {
        std::lock_guard lock(mutex_);
        return look(static_cast<const T&>(*current_));
    }

    void sendCompletion(const Completion& completion) {
        std::map<std::uint64_t, Subscriber<T>> targets;
        {
            std::lock_guard lock(mutex_);
            if (completion_) return;
            completion_ = completion;
            targets.swap(subscribers_);
        }
        for (auto& [id, subscriber] : targets) subscriber.receive(completion);
    }

    // REQUIRES: made with an initial value.
    T value() const {
        std::lock_guard lock(mutex_);
        return *current_;
    }

    Publisher<T> publisher() {
        return Publisher<T>::create([core = this->shared_from_this()](Subscriber<T> subscriber) {
            return core->subscribe(std::move(subscriber));
        });
    }

private:
    std::function<void()> subscribe(Subscriber<T> subscriber) {
        std::optional<T> replay;
        std::optional<Completion> completion;
        std::uint64_t id = 0;
        {
            std::lock_guard lock(mutex_);
            completion = completion_;
            if (!completion) {
                replay = current_;
                id = nextId_++;
                subscribers_.emplace(id, subscriber);
            }
        }
        if (completion) {
            subscriber.receive(*completion);
            return {};
        }
        if (replay) subscriber.receive(*replay);
        return [weakCore = this->weak_from_this(), id] {
            if (auto core = weakCore.lock()) core->unsubscribe(id);
        };
    }

    void unsubscribe(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        subscribers_.erase(id);
    }

    std::vector<Subscriber<T>> snapshot() const {
        std::vector<Subscriber<T>> all;
        all.reserve(subscribers_.size());
        for (const auto& [id, subscriber] : subscribers_) all.push_back(subscriber);
        return all;
    }

    mutable std::mutex mutex_;
    std::optional<T> current_;
    std::optional<Completion> completion_;
    std::map<std::uint64_t, Subscriber<T>> subscribers_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform::reactive::internal
