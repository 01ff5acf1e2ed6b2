#include "Platform/Dispatch/ProcessExit.h"

#include "Platform/Dispatch/Internal/ExitSequence.h"
#include "Platform/Dispatch/Internal/WorkerPool.h"
#include "Platform/Dispatch/WriterThread.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::dispatch {

namespace {

// Started as this library loads, without its exit handler (see the header).
struct CryptoLibraryStart {
    CryptoLibraryStart() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }
} const cryptoLibraryStart;

struct Stop {
    std::string layer;
    ExitStop stop;
};

// Never destroyed: it is read while the process exits.
struct Sequence {
    std::mutex mutex;
    std::condition_variable drainEnded;
    std::map<std::uint64_t, std::shared_ptr<const ExitDrain>> drains;  // guarded by mutex, by token
    std::uint64_t lastToken = 0;                                       // guarded by mutex
    std::uint64_t runningDrain = 0;  // guarded by mutex: the token of the drain that runs, 0 for none
    std::thread::id runningOn;       // guarded by mutex: where it runs
    std::vector<Stop> stops;         // guarded by mutex
    std::atomic<std::thread::id> exiting;  // written under mutex, before `begun`
    std::atomic<bool> begun{false};        // written under mutex
    std::mutex rounds;                     // held by the round that runs
};

Sequence& sequence() {
    static auto* shared = new Sequence();
    return *shared;
}

void runFromExitHandler() { runExitSequence(); }

// Registers the sequence as an exit handler (again): handlers run in the reverse order of registration, so
// it runs before the handlers that destroy the statics made until now. It is how the sequence starts when
// a thread that never ran code of ours exits; elsewhere a thread's watch starts it first.
void registerExitHandler() {
    if (!sequence().begun.load(std::memory_order_acquire)) std::atexit(runFromExitHandler);
}

// The calling thread's watch: its destruction, which exit() does among the exiting thread's thread-local
// objects, starts the sequence while the thread is the main one or holds an ExitWatch. A thread of ours
// that ends on its own has let go of its ExitWatch by then.
struct ThreadWatch {
    enum class Main { unknown, yes, no };
    Main main = Main::unknown;
    int held = 0;  // ExitWatch objects alive on this thread

    ~ThreadWatch() {
        if (main == Main::yes || held > 0) runExitSequence();
    }
};

ThreadWatch& threadWatch() {
    thread_local ThreadWatch watch;
    return watch;
}

// Removes the drain of `token`, then waits while it runs on another thread.
void removeDrain(std::uint64_t token) {
    auto& all = sequence();
    std::unique_lock lock(all.mutex);
    all.drains.erase(token);
    all.drainEnded.wait(lock, [&] {
        return all.runningDrain != token || all.runningOn == std::this_thread::get_id();
    });
}

// The drain registered next after `after` (by token), noted as running on this thread; null when none.
std::shared_ptr<const ExitDrain> beginNextDrain(std::uint64_t& after) {
    auto& all = sequence();
    std::lock_guard lock(all.mutex);
    const auto next = all.drains.upper_bound(after);
    if (next == all.drains.end()) return nullptr;
    after = next->first;
    all.runningDrain = next->first;
    all.runningOn = std::this_thread::get_id();
    return next->second;
}

void endDrain() {
    auto& all = sequence();
    {
        std::lock_guard lock(all.mutex);
        all.runningDrain = 0;
    }
    all.drainEnded.notify_all();
}

void logLateLayers(const std::vector<std::string>& layers) {
    std::string names;
    for (const auto& layer : layers) names += (names.empty() ? "" : ", ") + layer;
    std::fprintf(stderr,
                 "The exit's grace of %lld s ran out with work still running on: %s. That work is left to end "
                 "with the process.\n",
                 static_cast<long long>(kExitGrace.count()), names.c_str());
}

// The sequence's steps (see the header). `exitingOnAWorker`: the exiting thread is one of the worker
// pool's, whose task is not waited for.
void runSteps(const std::vector<Stop>& stops, bool exitingOnAWorker) {
    runDrains();
    // Every layer stops taking work before anyone waits, so that all wait out one grace.
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    auto& pool = internal::WorkerPool::shared();
    pool.stop();
    std::vector<std::string> late;
    for (const auto& [layer, stop] : stops) {
        if (!stop(deadline)) late.push_back(layer);
    }
    if (!pool.waitForRunningTasks(deadline, exitingOnAWorker)) late.insert(late.begin(), "worker pool");
    runDrains();
    if (!late.empty()) logLateLayers(late);
}

// Runs `steps` on a thread of its own, whose thread-local objects are all whole, and waits for it; on the
// calling thread when no thread can be started.
void runOnAThreadOfItsOwn(const std::function<void()>& steps) {
    std::thread thread;
    try {
        thread = std::thread([&steps] { steps(); });
    } catch (const std::system_error&) {
        steps();
        return;
    }
    thread.join();
}

}  // namespace

ExitDrainRegistration::~ExitDrainRegistration() {
    if (token_ != 0) removeDrain(token_);
}

ExitDrainRegistration::ExitDrainRegistration(ExitDrainRegistration&& other) noexcept
    : token_(std::exchange(other.token_, 0)) {}

ExitDrainRegistration& ExitDrainRegistration::operator=(ExitDrainRegistration&& other) noexcept {
    if (this != &other) {
        if (token_ != 0) removeDrain(token_);
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

ExitDrainRegistration drainAtProcessExit(ExitDrain drain) {
    internal::watchMainThreadForExit();
    auto& all = sequence();
    {
        std::lock_guard lock(all.mutex);
        if (!all.begun.load(std::memory_order_relaxed)) {
            all.drains.emplace(++all.lastToken, std::make_shared<const ExitDrain>(std::move(drain)));
            registerExitHandler();
            return ExitDrainRegistration(all.lastToken);
        }
    }
    drain();
    return {};
}

void runDrains() {
    std::lock_guard round(sequence().rounds);
    std::uint64_t after = 0;
    while (auto drain = beginNextDrain(after)) {
        (*drain)();
        // A drain removed meanwhile is destroyed here, before its removal returns.
        drain.reset();
        endDrain();
    }
    WriterThread::waitForEveryWriter();
}

void stopAtProcessExit(std::string layer, ExitStop stop) {
    internal::watchMainThreadForExit();
    auto& all = sequence();
    {
        std::lock_guard lock(all.mutex);
        if (!all.begun.load(std::memory_order_relaxed)) {
            all.stops.push_back(Stop{std::move(layer), std::move(stop)});
            registerExitHandler();
            return;
        }
    }
    stop(std::chrono::steady_clock::now() + kExitGrace);
}

void runExitSequence() {
    auto& all = sequence();
    std::vector<Stop> stops;
    {
        std::lock_guard lock(all.mutex);
        if (all.begun.load(std::memory_order_relaxed)) return;
        all.exiting.store(std::this_thread::get_id());
        all.begun.store(true, std::memory_order_release);
        stops = all.stops;  // none is added from now on: they run at once
    }
    const bool exitingOnAWorker = internal::WorkerPool::isWorkerThread();
    runOnAThreadOfItsOwn([&] { runSteps(stops, exitingOnAWorker); });
}

std::thread::id exitingThread() { return sequence().exiting.load(); }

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

}  // namespace internal

}  // namespace platform::dispatch
