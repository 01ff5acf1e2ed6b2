// The progress of a sync while a person waits for it: records primed of the total, each object type's
// count and the rate ("syncing: 3450 of 15000 records (Account 1450/5000, ...), 1210 a second"). On a
// terminal it is one line rewritten in place, at most kInPlaceEvery; elsewhere a line of its own every
// kLineEvery. Nothing is printed before the first interval has passed, so a short sync prints nothing.
//
// Thread safety: one thread (the runner's main thread); the progress it reads may be written meanwhile by
// the primer's executor (its fields may be read from any thread).
#pragma once

#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"

#include <chrono>
#include <ostream>
#include <string>

namespace testsupport {

class SyncProgress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInPlaceEvery{250};
    static constexpr std::chrono::seconds kLineEvery{5};

    // The sync began at `start`. `inPlace`: the output is a terminal.
    SyncProgress(std::ostream& out, bool inPlace, Clock::time_point start = Clock::now());
    // Clears the line in place, when one is shown.
    ~SyncProgress();
    SyncProgress(const SyncProgress&) = delete;
    SyncProgress& operator=(const SyncProgress&) = delete;

    // Shows `objects` at `now` when the interval since the last line has passed.
    void show(const quintarel::PrimingProgressStatus::Objects& objects, Clock::time_point now = Clock::now());
    // Clears the line in place, when one is shown; later lines start at the margin.
    void clear();

    // The progress line of `objects`, `seconds` into the sync.
    static std::string line(const quintarel::PrimingProgressStatus::Objects& objects, double seconds);

private:
    std::ostream& out_;
    const bool inPlace_;
    const Clock::time_point start_;
    Clock::time_point last_;
    bool shown_ = false;
};

}  // namespace testsupport
