// Collects the responses of icon fetches that complete on other threads, so a test can wait (bounded)
// for them.
//
// Thread safety: the completion may run on any thread; every operation locks the collector's own mutex.
#pragma once

#include "Orvessel/Classes/IconResponse.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace orvessel::testing {

// Collects the responses of fetches; `waitFor` blocks (at most 10 s) until that many have arrived.
class Responses {
public:
    std::function<void(IconResponse)> completion() {
        return [this](IconResponse response) {
            std::lock_guard lock(mutex_);
            responses_.push_back(std::move(response));
            changed_.notify_all();
        };
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return responses_.size() >= count; });
    }
    std::vector<IconResponse> all() const {
        std::lock_guard lock(mutex_);
        return responses_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<IconResponse> responses_;
};

}  // namespace orvessel::testing
