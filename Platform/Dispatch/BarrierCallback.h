// Joins a known number of answers: calls its completion once, after the last of `count` answers, with
// the answers in index order whatever order they arrived in. With a count of 0 the completion runs at
// construction, with no answers.
//
// Copies share one join. Each index answers once: a second answer for an index, or an index out of
// range, is a fault of the caller, reported like a repeated once-callback call (see OnceCallback.h) and
// ignored. When every copy is let go before the last answer the completion is dropped uncalled; wrap an
// answer in a OnceCallback with a fallback where a dropped answer must still count.
//
// Thread safety: answers may come from any thread; the completion runs on the thread of the last answer.
#pragma once

#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/OnceCallback.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::dispatch {

template <class T>
class PLATFORM_DISPATCH_EXPORT BarrierCallback {
public:
    using Completion = std::function<void(std::vector<T>)>;

    BarrierCallback(std::size_t count, Completion completion) : state_(std::make_shared<State>(count)) {
        if (count == 0) {
            if (completion) completion({});
            return;
        }
        state_->completion = std::move(completion);
    }

    // Gives the answer at `index`; the last answer runs the completion here.
    void operator()(std::size_t index, T answer) const {
        std::vector<T> answers;
        Completion completion;
        {
            std::unique_lock lock(state_->mutex);
            if (index >= state_->answers.size() || state_->answers[index]) {
                lock.unlock();
                return reportRepeat();
            }
            state_->answers[index].emplace(std::move(answer));
            if (--state_->remaining > 0) return;
            answers.reserve(state_->answers.size());
            for (auto& slot : state_->answers) answers.push_back(std::move(*slot));
            completion = std::move(state_->completion);
        }
        if (completion) completion(std::move(answers));
    }

    // The one-argument callback that gives the answer at `index`.
    std::function<void(T)> slot(std::size_t index) const {
        return [barrier = *this, index](T answer) { barrier(index, std::move(answer)); };
    }

private:
    struct State {
        explicit State(std::size_t count) : answers(count), remaining(count) {}
        std::mutex mutex;
        std::vector<std::optional<T>> answers;
        std::size_t remaining;
        Completion completion;
    };

    static void reportRepeat() {
#ifndef NDEBUG
        internal::reportRepeatedCall();
#endif
    }

    std::shared_ptr<State> state_;
};

}  // namespace platform::dispatch
