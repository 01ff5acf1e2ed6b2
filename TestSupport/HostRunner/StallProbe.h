// Measures how long the main thread keeps the user waiting: a thread of the probe's own posts a block to the
// main queue every `period` (never two at once) and records the longest delay from posting until the block
// ran. A long delay is a stall: a block, or a turn of the main loop, that ran that long. A block posted
// before a reset counts its delay from the reset, so a stall that starts while it waits is seen too. The
// delays are read off a clock the probe is given (the steady clock; a test gives one it moves itself); the
// wait between blocks is real time.
//
// Thread safety: made, read and destroyed on the main thread; the destructor stops the posting thread. A
// block still queued after that records nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace testsupport {

class StallProbe {
public:
    using Clock = std::chrono::steady_clock;
    // The time now; called on the posting thread and on the main thread.
    using Now = std::function<Clock::time_point()>;

    explicit StallProbe(std::chrono::milliseconds period = std::chrono::milliseconds(20), Now now = Clock::now);
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    // The longest delay seen since the start or the last reset, in seconds.
    double longestSeconds() const;
    // Forgets the delays seen, including the part of a queued block's delay until now.
    void reset();
    // Runs `work` (the harness's own, on the main thread) and forgets the delay it caused.
    template <class Work>
    void ignore(Work&& work) {
        const double before = longestSeconds();
        work();
        reset();
        raise(before);
    }

private:
    struct Shared;

    // Records a delay of `seconds` seen before.
    void raise(double seconds);

    std::shared_ptr<Shared> shared_;
    std::thread poster_;
};

}  // namespace testsupport
