#include "Platform/Dispatch/ProcessExit.h"

#include "Platform/Dispatch/Internal/ExitSequence.h"
#include "Platform/Dispatch/Internal/WorkerPool.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::dispatch {

namespace {

struct Stop {
    std::string layer;
    ExitStop stop;
};

// Never destroyed: it is read while the process exits.
struct Sequence {
    std::mutex mutex;
    std::vector<ExitDrain> drains;  // guarded by mutex
    std::vector<Stop> stops;        // guarded by mutex
    std::atomic<bool> started{false};  // written under mutex
};

Sequence& sequence() {
    static auto* shared = new Sequence();
    return *shared;
}

void runFromExitHandler() { internal::runExitSequence(); }

// Registers the sequence as an exit handler (again): handlers run in the reverse order of registration, so
// it runs before the handlers that destroy the statics made until now. It is how the sequence starts when
// a thread that never ran code of ours exits; elsewhere a thread's watch starts it first.
void registerExitHandler() {
    if (!sequence().started.load(std::memory_order_acquire)) std::atexit(runFromExitHandler);
}

// The calling thread's watch: its destruction, which exit() does first on the exiting thread, starts the
// sequence while the thread is the main one or holds an ExitWatch. A thread of ours that ends on its own
// has let go of its ExitWatch by then.
struct ThreadWatch {
    enum class Main { unknown, yes, no };
    Main main = Main::unknown;
    int held = 0;  // ExitWatch objects alive on this thread

    ~ThreadWatch() {
        if (main == Main::yes || held > 0) internal::runExitSequence();
    }
};

ThreadWatch& threadWatch() {
    thread_local ThreadWatch watch;
    return watch;
}

void runDrains(const std::vector<ExitDrain>& drains) {
    for (const auto& drain : drains) drain();
}

void logLateLayers(const std::vector<std::string>& layers) {
    std::string names;
    for (const auto& layer : layers) names += (names.empty() ? "" : ", ") + layer;
    std::fprintf(stderr,
                 "The exit's grace of %lld s ran out with work still running on: %s. That work is left to end "
                 "with the process.\n",
                 static_cast<long long>(kExitGrace.count()), names.c_str());
}

}  // namespace

void drainAtProcessExit(ExitDrain drain) {
    internal::watchMainThreadForExit();
    auto& all = sequence();
    {
        std::lock_guard lock(all.mutex);
        if (!all.started.load(std::memory_order_relaxed)) {
            all.drains.push_back(std::move(drain));
            registerExitHandler();
            return;
        }
    }
    drain();
}

void stopAtProcessExit(std::string layer, ExitStop stop) {
    internal::watchMainThreadForExit();
    auto& all = sequence();
    {
        std::lock_guard lock(all.mutex);
        if (!all.started.load(std::memory_order_relaxed)) {
            all.stops.push_back(Stop{std::move(layer), std::move(stop)});
            registerExitHandler();
            return;
        }
    }
    stop(std::chrono::steady_clock::now() + kExitGrace);
}

ExitWatch::ExitWatch() {
    ++threadWatch().held;
    registerExitHandler();
}

ExitWatch::~ExitWatch() { --threadWatch().held; }

namespace internal {

void watchMainThreadForExit() {
    auto& watch = threadWatch();
    if (watch.main == ThreadWatch::Main::unknown) {
        watch.main = gettid() == getpid() ? ThreadWatch::Main::yes : ThreadWatch::Main::no;
    }
}

void runExitSequence() {
    auto& all = sequence();
    std::vector<ExitDrain> drains;
    std::vector<Stop> stops;
    {
        std::lock_guard lock(all.mutex);
        if (all.started.load(std::memory_order_relaxed)) return;
        all.started.store(true, std::memory_order_release);
        drains = all.drains;
        stops = all.stops;
    }
    runDrains(drains);
    // Every layer stops taking work before anyone waits, so that all wait out one grace.
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    auto& pool = WorkerPool::shared();
    pool.stop();
    std::vector<std::string> late;
    for (const auto& [layer, stop] : stops) {
        if (!stop(deadline)) late.push_back(layer);
    }
    if (!pool.waitForRunningTasks(deadline)) late.insert(late.begin(), "worker pool");
    runDrains(drains);
    if (!late.empty()) logLateLayers(late);
}

}  // namespace internal

}  // namespace platform::dispatch
