/*
 * Turns the runner's conditions into waits on the main loop. The waits that can fail a step all
 * end in the four-argument waitFor(), which hands the loop and the condition to StepWaits; the
 * shorter form only fills in the output's open step. turnUntil() goes to the loop directly
 * instead, so neither a shown failure nor its limit fails a step there.
 */
#include "TestSupport/HostRunner/RunWaits.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Web/MainLoop.h"
#include "TestSupport/HostRunner/ShownFailure.h"
#include "TestSupport/HostRunner/StepWaits.h"
#include "TestSupport/HostRunner/TourOutput.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <exception>

namespace testsupport {

RunWaits::RunWaits(platform::web::MainLoop& loop, WindowScreens& screens, TourOutput& output, StepWaits& waits)
    : loop_(loop), screens_(screens), output_(output), waits_(waits) {
    // The callback holds `this`, so this object has to outlive each wait made through `waits_`.
    waits_.endOnFailureShown([this] { return shownFailure(screens_); });
}

void RunWaits::waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                       const std::function<bool()>& done) {
    waits_.wait(loop_, step, what, limit, done);
}

void RunWaits::waitFor(const std::string& what, std::chrono::seconds limit, const std::function<bool()>& done) {
    waitFor(stepName(), what, limit, done);
}

const std::string& RunWaits::stepName() const { return output_.stepName(); }

void RunWaits::waitForScreen(const std::string& step) {
    waitFor(step, "the selected tab's screen, shown with the main queue idle", kStepLimit,
            [&] { return screens_.selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0; });
}

void RunWaits::waitForTarget(const std::string& step, const std::string& target) {
    waitFor(step, "\"" + target + "\" on the screen", kStepLimit, [&] {
        try {
            return screens_.contains(target);
        } catch (const std::exception&) {
            // A throwing lookup counts as not there yet, so the wait goes on to its limit.
            return false;
        }
    });
}

void RunWaits::waitForIdle() {
    waitFor("the main queue idle", kStepLimit, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
}

void RunWaits::pause(const std::string& step, const std::string& what, std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    // The limit must lie beyond the pause, or the pause would fail its own step: 200 ms rounds up
    // to 1 s, plus 1 s makes 2 s.
    waitFor(step, what, std::chrono::ceil<std::chrono::seconds>(duration) + std::chrono::seconds(1),
            [&] { return std::chrono::steady_clock::now() >= until; });
}

bool RunWaits::turnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return loop_.runUntil(done, limit);
}

}  // namespace testsupport
