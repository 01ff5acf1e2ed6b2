/*
 * Waits for a step by turning the main loop in short slices, and throws on an interruption, a
 * failure the app shows or a passed limit. Those checks need the loop to come back; for when it
 * does not, a watchdog thread looks about once a second, has the main thread print its stack and
 * ends the process. wait() and during() arm it with the step's name and end, and disarm it on
 * leaving. Both belong on the main thread, as the watchdog watches the thread that made it.
 */
#include "TestSupport/HostRunner/StepWaits.h"

#include "Platform/Web/MainLoop.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace testsupport {

namespace {

using Clock = StepWaits::Clock;
using namespace std::chrono_literals;

// While the loop comes back on time, an interruption or a shown failure goes unnoticed for about
// this long at most.
constexpr std::chrono::milliseconds kWaitSlice{50};
constexpr int kStackFrames = 64;

// Set by the handler on the main thread and polled by the watchdog, which holds the process open
// for it.
std::atomic<bool> stackPrinted{false};

// The main thread's stack, printed on the main thread when the watchdog signals it. The engine's own
// threads use SIGUSR1 and SIGUSR2; a real-time signal stays clear of them.
int stackSignal() { return SIGRTMIN + 4; }

extern "C" void printStack(int) {
    // A fixed array, and symbols written straight to the descriptor, keep the handler off the
    // heap, whose lock the halted code may hold.
    void* frames[kStackFrames];
    const int count = ::backtrace(frames, kStackFrames);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    stackPrinted.store(true);
}

long wholeSeconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

}  // namespace

class StepWaits::Watchdog {
public:
    explicit Watchdog(Watch limits) : watch_(limits), mainThread_(::pthread_self()) {
        void* frame[1];
        ::backtrace(frame, 1);  // loads the unwinder now, not first inside the signal handler
        struct sigaction action {};
        action.sa_handler = printStack;
        sigemptyset(&action.sa_mask);
        ::sigaction(stackSignal(), &action, nullptr);
        // Started last, when the handler is in place and the members that watch() reads are set.
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm(const std::string& step, const std::string& what, Clock::time_point end) {
        std::lock_guard lock(mutex_);
        armed_ = true;
        step_ = step;
        what_ = what;
        // The beat starts afresh here, so the time between two waits is not taken for a stall.
        start_ = beat_ = Clock::now();
        end_ = end;
    }

    // The main thread came back from the loop.
    void beat() {
        std::lock_guard lock(mutex_);
        beat_ = Clock::now();
    }

    void disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // The lock is released while it sleeps, so the main thread can arm, beat and disarm.
            // An early wake does no harm, as the conditions are looked at anew.
            changed_.wait_for(lock, 1s);
            if (stopping_ || !armed_) continue;
            const auto now = Clock::now();
            // The first test catches a main thread that does not come back; the second catches a
            // wait that still beats but has not ended by its end plus the overrun.
            if (now - beat_ > watch_.stall || now > end_ + watch_.overrun) endProcess(now);
        }
    }

    // Runs with `mutex_` held, so the step's texts cannot change while they are printed. The
    // signal handler takes no lock and so runs even when the main thread is blocked on that mutex.
    [[noreturn]] void endProcess(Clock::time_point now) {
        std::fprintf(stderr,
                     "run failed at step \"%s\": the main thread has not come back for %ld s, %ld s into the wait "
                     "for %s\nthe main thread's stack:\n",
                     step_.c_str(), wholeSeconds(now - beat_), wholeSeconds(now - start_), what_.c_str());
        std::fflush(stderr);
        ::pthread_kill(mainThread_, stackSignal());
        // Gives the stack at most 50 times 100 ms, 5 s in all. The process then ends without
        // static destructors, which could hang on whatever holds the main thread.
        for (int tries = 0; tries < 50 && !stackPrinted.load(); ++tries) std::this_thread::sleep_for(100ms);
        ::_exit(1);
    }

    const Watch watch_;
    const pthread_t mainThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool armed_ = false;
    std::string step_;
    std::string what_;
    Clock::time_point start_;
    Clock::time_point beat_;
    Clock::time_point end_;
    std::thread thread_;
};

StepWaits::StepWaits(std::function<bool()> interrupted, std::optional<Clock::time_point> deadline)
    : StepWaits(std::move(interrupted), deadline, Watch{}) {}

StepWaits::StepWaits(std::function<bool()> interrupted, std::optional<Clock::time_point> deadline, Watch watch)
    : interrupted_(std::move(interrupted)), deadline_(deadline), watch_(watch) {}

StepWaits::~StepWaits() = default;

StepWaits::Watchdog& StepWaits::watchdog() {
    if (!watchdog_) watchdog_ = std::make_unique<Watchdog>(watch_);
    return *watchdog_;
}

void StepWaits::wait(platform::web::MainLoop& loop, const std::string& step, const std::string& what,
                     std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto start = Clock::now();
    auto end = start + limit;
    // With a limit of 30 s and the deadline 12 s away, the wait ends after 12 s and its message
    // names the deadline.
    const bool endsAtDeadline = deadline_ && *deadline_ < end;
    if (endsAtDeadline) end = *deadline_;
    auto& dog = watchdog();
    dog.arm(step, what, end);
    // Disarms on a throw as well as on a return; left armed without beats, the watchdog would end
    // the process later.
    struct Disarm {
        Watchdog& dog;
        ~Disarm() { dog.disarm(); }
    } disarm{dog};
    const auto interrupted = [&] { return interrupted_ && interrupted_(); };
    // The interruption is asked for first, so one already pending ends the wait without another
    // slice, even when `done` holds.
    while (interrupted() || !loop.runUntil(done, kWaitSlice)) {
        dog.beat();
        if (interrupted()) throw RunFailure::interrupted(step);
        // Asked before the time is looked at, so a failure the app shows is reported rather than a
        // plain timeout.
        if (failureShown_) {
            if (auto shown = failureShown_()) throw RunFailure::shownByTheApp(step, *shown);
        }
        // Checked after the slice, so `done` is given one turn even when the deadline had passed
        // before the wait began.
        if (Clock::now() > end) {
            throw RunFailure(step, "waited " + std::to_string(wholeSeconds(Clock::now() - start)) + " s for " + what +
                                       (endsAtDeadline ? " (the run's deadline passed)" : ""));
        }
    }
}

void StepWaits::during(const std::string& step, const std::string& what, std::chrono::seconds limit,
                       const std::function<void()>& work) {
    auto& dog = watchdog();
    // Nothing beats while `work` runs, so it has to return within the stall time as well as before
    // the limit plus the overrun. Passing the limit throws nothing here; only the watchdog acts on
    // it.
    dog.arm(step, what, Clock::now() + limit);
    struct Disarm {
        Watchdog& dog;
        ~Disarm() { dog.disarm(); }
    } disarm{dog};
    work();
}

}  // namespace testsupport
