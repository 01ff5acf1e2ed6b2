// What a test can see of another thread of its process without a hook in the code under test: whether it is
// blocked waiting for a lock or a condition (in a futex wait, as /proc shows it), and a bounded wait for a
// state to come about.
//
// Thread safety: any thread.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace platform::foundation::testing {

// Whether the thread `thread` (as gettid() names it) of this process is blocked in a futex wait: a mutex
// held by another thread, or a condition not yet signalled.
inline bool waitsInAFutex(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string call;
    in >> call;
    return call == std::to_string(SYS_futex);
}

// Whether `state` came about within a minute (a bound for a broken build, not a measure), checked again
// and again meanwhile.
inline bool eventually(const std::function<bool()>& state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!state()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace platform::foundation::testing
