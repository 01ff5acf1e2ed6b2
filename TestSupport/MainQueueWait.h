// Waiting on the thread that owns the main queue: blocks posted to the main queue (completions of boots,
// downloads and loads) only run while that thread drains it, so a wait there drains as it waits.
//
// Thread safety: call on the main queue's thread, never from a block running on the main queue.
#pragma once

#include "Platform/Dispatch/MainQueue.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

// A future of the value that `start` hands to the callback it is given (once).
template <class T, class Start>
std::future<T> futureOf(Start start) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    start([promise](T value) { promise->set_value(std::move(value)); });
    return future;
}

// Drains the main queue until `future` is ready, and returns its value. Throws std::runtime_error
// ("<what>: no answer in time") after `timeout`.
template <class T>
T awaitOnMain(std::future<T> future, std::chrono::steady_clock::duration timeout,
              const std::string& what = "the main queue") {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The wait ends as soon as the value is set, so timings that end here are not rounded up.
    while (future.wait_for(std::chrono::microseconds(200)) != std::future_status::ready) {
        platform::dispatch::MainQueue::drain();
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what + ": no answer in time");
    }
    return future.get();
}

// Drains the main queue until `done()` holds. Throws std::runtime_error ("<what>: no answer in time")
// after `timeout`.
inline void drainMainUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout,
                           const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (platform::dispatch::MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what + ": no answer in time");
    }
}

}  // namespace testsupport
