// Helpers of the layout provider tests: a collector that waits for a single completion, the
// KestrimoError kind of a failed result, and the query path the provider asks.
//
// Thread safety: a completion's callback may run on any thread; the collector locks its own mutex.
#pragma once

#include "Kestrimo/Service/UEMProviding.h"
#include "Platform/Foundation/Error.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kestrimo::testing {

inline constexpr const char* kQueryPath = "/services/data/v56.0/query";

// Collects the completions of one request; `wait` returns the first result once it has arrived.
template <class T>
class Completion {
public:
    std::function<void(T)> callback() {
        return [this](T result) {
            std::lock_guard lock(mutex_);
            if (!result_) result_.emplace(std::move(result));
            ++calls_;
            changed_.notify_all();
        };
    }
    bool arrived() const {
        std::lock_guard lock(mutex_);
        return result_.has_value();
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    const T& wait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return result_.has_value(); });
        if (!result_) throw std::runtime_error("no completion within 20 s");
        return *result_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<T> result_;
    int calls_ = 0;
};

// The KestrimoError kind of a failed result's error; nothing when it is another error.
inline std::optional<KestrimoError::Kind> kestrimoKind(const platform::foundation::ErrorPtr& error) {
    if (const auto* kestrimoError = asKestrimoError(error)) return kestrimoError->kind();
    return std::nullopt;
}

}  // namespace kestrimo::testing
