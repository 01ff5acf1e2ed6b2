/*
 * Forwards every call to the one shared TimerService, which holds the current clock, so a reset is
 * just installing the system clock.
 */
#include "Platform/Dispatch/DispatchClock.h"

#include "Platform/Dispatch/Internal/TimerService.h"

namespace platform::dispatch {

void setClock(platform::foundation::Clock& clock) { internal::TimerService::shared().setClock(clock); }

void resetClock() { internal::TimerService::shared().setClock(platform::foundation::Clock::system()); }

platform::foundation::Clock& currentClock() { return internal::TimerService::shared().clock(); }

}  // namespace platform::dispatch
