// Drains the main queue of a Quintarel test until a condition holds, for work that hops through the
// primer's queue before it reaches main.
#pragma once

#include "Platform/Dispatch/MainQueue.h"

#include <chrono>
#include <thread>

namespace quintarel::testing {

// Drains until `done()` holds; false when it still does not after `timeout`.
template <class Done>
bool drainUntil(Done done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        platform::dispatch::MainQueue::drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace quintarel::testing
