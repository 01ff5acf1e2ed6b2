// Counts the repeated once-callback calls reported while it lives, in place of the default abort.
#pragma once

#include "Platform/Dispatch/OnceCallback.h"

#include <atomic>
#include <utility>

namespace platform::dispatch::test {

class RepeatCounter {
public:
    RepeatCounter() : previous_(setRepeatReporter([this] { ++reports_; })) {}
    ~RepeatCounter() { setRepeatReporter(std::move(previous_)); }
    int reports() const { return reports_.load(); }

private:
    std::atomic<int> reports_{0};
    RepeatReporter previous_;
};

}  // namespace platform::dispatch::test
