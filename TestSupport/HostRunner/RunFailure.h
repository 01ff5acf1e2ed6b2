// A step of the host runner that failed or passed its time limit: the step's name and what went wrong.
//
// Thread safety: a plain value.
#pragma once

#include <stdexcept>
#include <string>

namespace testsupport {

class RunFailure : public std::runtime_error {
public:
    RunFailure(std::string step, const std::string& error, bool interruption = false)
        : std::runtime_error(error), step_(std::move(step)), interruption_(interruption) {}

    // The failure of a step that a signal ended.
    static RunFailure interrupted(std::string step) { return RunFailure(std::move(step), "interrupted by a signal", true); }

    const std::string& step() const { return step_; }
    bool isInterruption() const { return interruption_; }

private:
    std::string step_;
    bool interruption_;
};

}  // namespace testsupport
