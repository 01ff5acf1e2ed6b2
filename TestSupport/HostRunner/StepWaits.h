// The waits of a run's steps (tarvelle-run's roads and their tests): each runs the GLib main loop in short
// slices until its condition holds, and ends with a RunFailure naming the step and what it waited for once
// its own limit or the run's deadline has passed, at once when `interrupted` answers true, and as soon as
// the app shows that it failed (endOnFailureShown), naming what it shows.
//
// A wait can only end between slices. When the main thread does not come back from a slice (a main queue
// block or a callback that never returns), a watchdog thread prints the step, what it waited for and the
// main thread's stack to standard error and ends the process with exit status 1, so even that hang ends
// with the step's name. The same watch covers blocking work a runner names with during().
//
// Thread safety: wait() and during() on the main thread only, one at a time; the watchdog is a thread of
// its own, started with the first wait and stopped by the destructor.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::web {
class MainLoop;
}

namespace testsupport {

class StepWaits {
public:
    using Clock = std::chrono::steady_clock;

    // How long the main thread may stay in one slice, and past a wait's end, before the watchdog ends the
    // process.
    struct Watch {
        std::chrono::seconds stall{45};
        std::chrono::seconds overrun{10};
    };

    // `interrupted` may be empty; `deadline` is when every wait ends at the latest (none: each its own limit).
    StepWaits(std::function<bool()> interrupted, std::optional<Clock::time_point> deadline);
    StepWaits(std::function<bool()> interrupted, std::optional<Clock::time_point> deadline, Watch watch);
    ~StepWaits();
    StepWaits(const StepWaits&) = delete;
    StepWaits& operator=(const StepWaits&) = delete;

    // Runs `loop` until `done` holds (checked first). Throws RunFailure(step, "waited N s for <what>") when
    // `limit` or the deadline passes first, RunFailure::interrupted(step) on an interruption,
    // RunFailure::shownByTheApp(step, text) once the app shows a failure.
    // REQUIRES: on the main thread, outside a main queue block.
    void wait(platform::web::MainLoop& loop, const std::string& step, const std::string& what,
              std::chrono::seconds limit, const std::function<bool()>& done);

    // Runs `work` (which blocks the main thread, e.g. a server's stop) under the watchdog: the process ends
    // as above when it has not returned after `limit` plus the overrun (or the stall limit).
    void during(const std::string& step, const std::string& what, std::chrono::seconds limit,
                const std::function<void()>& work);

    // What the app shows when it failed, read between slices: every later wait ends as soon as it answers
    // a text, with RunFailure::shownByTheApp(step, text). May be empty (nothing ends a wait early).
    using FailureShown = std::function<std::optional<std::string>()>;
    void endOnFailureShown(FailureShown shown) { failureShown_ = std::move(shown); }

    // The run's deadline, if it has one.
    std::optional<Clock::time_point> deadline() const { return deadline_; }

private:
    class Watchdog;

    Watchdog& watchdog();

    std::function<bool()> interrupted_;
    FailureShown failureShown_;
    std::optional<Clock::time_point> deadline_;
    Watch watch_;
    std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace testsupport
