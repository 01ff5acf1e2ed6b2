// Holds every pending timer of the process and fires each at its deadline on the dispatch clock.
//
// With the system clock a single timer thread sleeps until the earliest deadline; with a manual clock
// timers fire from the clock's observer, on the thread that moved it. Firing runs the timer's action,
// which only enqueues a block (it must not block).
//
// Thread safety: may be used from any thread. Internal to Platform/Dispatch.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/Export.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace platform::dispatch::internal {

class PLATFORM_DISPATCH_EXPORT TimerService {
public:
    static TimerService& shared();

    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // Runs `fire` once the dispatch clock has moved `delay` past its present reading. Timers with
    // equal deadlines fire in the order they were scheduled.
    void schedule(Duration delay, std::function<void()> fire);

    void setClock(platform::foundation::Clock& clock);
    platform::foundation::Clock& clock();

private:
    TimerService() = default;
    void fireDue(platform::foundation::Clock* expected);
    void timerThreadLoop();
    bool followsSystemClock() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    platform::foundation::Clock* clock_ = &platform::foundation::Clock::system();
    std::uint64_t observerToken_ = 0;
    std::multimap<Duration, std::function<void()>> timers_;
    bool threadStarted_ = false;
};

}  // namespace platform::dispatch::internal
