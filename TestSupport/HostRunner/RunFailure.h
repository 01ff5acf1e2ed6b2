// A step of the host runner that failed or passed its time limit: the step's name and what went wrong, and
// whether a signal ended it or the app showed that it failed (its error screen or an alert).
//
// Thread safety: a plain value.
#pragma once

#include <stdexcept>
#include <string>

namespace testsupport {

class RunFailure : public std::runtime_error {
public:
    enum class Cause { failure, interruption, shownByTheApp };

    RunFailure(std::string step, const std::string& error, Cause cause = Cause::failure)
        : std::runtime_error(error), step_(std::move(step)), cause_(cause) {}

    // The failure of a step that a signal ended; `ended` says what the signal ended, as a session tells it.
    static RunFailure interrupted(std::string step, std::string ended = "cancelled (Ctrl-C)") {
        RunFailure failure(std::move(step), "interrupted by a signal", Cause::interruption);
        failure.ended_ = std::move(ended);
        return failure;
    }
    // The failure of a step whose wait ended on what the app showed (`shown` says it).
    static RunFailure shownByTheApp(std::string step, const std::string& shown) {
        return RunFailure(std::move(step), shown, Cause::shownByTheApp);
    }

    const std::string& step() const { return step_; }
    bool isInterruption() const { return cause_ == Cause::interruption; }
    bool isShownByTheApp() const { return cause_ == Cause::shownByTheApp; }
    // What an interruption ended ("cancelled (Ctrl-C)"); empty for other failures.
    const std::string& ended() const { return ended_; }

private:
    std::string step_;
    Cause cause_;
    std::string ended_;
};

}  // namespace testsupport
