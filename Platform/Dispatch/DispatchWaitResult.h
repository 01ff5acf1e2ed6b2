// The outcome of a wait with a timeout on a group or a semaphore.
#pragma once

namespace platform::dispatch {

enum class DispatchWaitResult { success, timedOut };

}  // namespace platform::dispatch
