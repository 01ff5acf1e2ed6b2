#include "Platform/Dispatch/ProcessExit.h"

#include "Platform/Dispatch/Internal/WorkerPool.h"

#include <mutex>
#include <vector>

namespace platform::dispatch {

namespace {

// Never destroyed: it is read while the process exits.
struct Stops {
    std::mutex mutex;
    std::vector<ExitStop> waiting;  // guarded by mutex
    bool started = false;           // guarded by mutex: the exit has started
};

Stops& stops() {
    static auto* shared = new Stops();
    return *shared;
}

}  // namespace

void atProcessExit(ExitStop stop) {
    internal::WorkerPool::watchForExit();
    auto& all = stops();
    {
        std::lock_guard lock(all.mutex);
        if (!all.started) {
            all.waiting.push_back(std::move(stop));
            return;
        }
    }
    stop(std::chrono::steady_clock::now() + kExitGrace);
}

namespace internal {

void runProcessExitStops(std::chrono::steady_clock::time_point deadline) {
    auto& all = stops();
    std::vector<ExitStop> due;
    {
        std::lock_guard lock(all.mutex);
        if (all.started) return;
        all.started = true;
        due.swap(all.waiting);
    }
    for (const auto& stop : due) stop(deadline);
}

}  // namespace internal

}  // namespace platform::dispatch
