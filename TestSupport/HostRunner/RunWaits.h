// The waits of a run's open step on the main loop, as a person waits for what the app shows: for a
// condition, the selected tab's screen, a target on the screen, an idle main queue. Each runs the loop in
// slices (StepWaits.h) and fails the step it names (RunFailure) after its limit, on an interruption, and as
// soon as the app shows that it failed (ShownFailure.h), naming what it shows. A wait without a step's name
// fails the open step (TourOutput::stepName).
//
// Thread safety: main thread only, outside a main queue block.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace platform::web {
class MainLoop;
}

namespace testsupport {

class StepWaits;
class TourOutput;
class WindowScreens;

// How long a step's wait for a screen, a target or an answer may take; for the first tab screen, a page
// or a rebuilt application; for a sync.
constexpr std::chrono::seconds kStepLimit{30};
constexpr std::chrono::seconds kTabLimit{120};
constexpr std::chrono::seconds kSyncLimit{600};

class RunWaits {
public:
    // Waits on `loop` with `waits` (which from now on end as soon as `screens` show a failure), for the
    // steps that `output` prints. Keeps the references.
    RunWaits(platform::web::MainLoop& loop, WindowScreens& screens, TourOutput& output, StepWaits& waits);
    RunWaits(const RunWaits&) = delete;
    RunWaits& operator=(const RunWaits&) = delete;

    // Runs the main loop until `done` holds; fails `step`, naming `what` it waited for, after `limit`, on an
    // interruption, and as soon as the app shows its error screen or an alert that only tells, naming its
    // texts.
    void waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                 const std::function<bool()>& done);
    // The open step's wait.
    void waitFor(const std::string& what, std::chrono::seconds limit, const std::function<bool()>& done);
    // Waits until the selected tab's screen is shown and the main queue is idle.
    void waitForScreen(const std::string& step);
    // Waits until `target` is on the screen.
    void waitForTarget(const std::string& step, const std::string& target);
    // The open step's wait for an idle main queue.
    void waitForIdle();
    // Runs the main loop for `duration`, as `step`'s wait for `what` (an interruption or a failure shown
    // ends it as any wait).
    void pause(const std::string& step, const std::string& what, std::chrono::milliseconds duration);
    // Runs the main loop until `done` holds or `limit` passed, whichever comes first: for what may never
    // come and fails no step. Answers whether `done` held.
    bool turnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    // The open step's name (TourOutput::stepName), which waits without a step's name fail.
    const std::string& stepName() const;
    // The output whose open step the waits fail, where its pictures and dumps go.
    TourOutput& output() { return output_; }

private:
    platform::web::MainLoop& loop_;
    WindowScreens& screens_;
    TourOutput& output_;
    StepWaits& waits_;
};

}  // namespace testsupport
