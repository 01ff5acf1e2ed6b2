// The clock that the dispatch layer's timers (DispatchQueue::asyncAfter) follow.
//
// By default timers follow the machine's monotonic clock and a timer thread fires them at their
// deadline. A test installs a ManualClock instead: then a timer fires exactly when the test advances
// that clock to or past its deadline, on the thread that advanced it (its block is enqueued on its
// queue before advance() returns). Timers pending when the clock is switched keep their remaining delay,
// measured on the new clock.
//
// Waits with a timeout (DispatchGroup::wait, DispatchSemaphore::wait) always measure real time: a
// blocked thread cannot be woken by a clock that nobody advances.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include "Platform/Dispatch/Export.h"
#include "Platform/Foundation/Clock.h"

namespace platform::dispatch {

// A span of time for timers and timeouts. Any std::chrono duration converts to it.
using Duration = platform::foundation::Clock::Uptime;

// Makes `clock` the clock of every timer.
// REQUIRES: `clock` stays alive until resetClock() or another setClock() call.
PLATFORM_DISPATCH_EXPORT void setClock(platform::foundation::Clock& clock);

// Makes the system clock the clock of every timer again.
PLATFORM_DISPATCH_EXPORT void resetClock();

// The clock that timers follow now.
PLATFORM_DISPATCH_EXPORT platform::foundation::Clock& currentClock();

}  // namespace platform::dispatch
