// Tracks a set of tasks and reports when all of them are done.
//
// Each task enters the group before it starts and leaves when it is done; notify blocks run (on their
// queues) each time the count of tasks drops to zero, and waiters wake then. A group can be reused
// after it has emptied.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchWaitResult.h"
#include "Platform/Dispatch/Export.h"

#include <functional>
#include <memory>

namespace platform::dispatch {

class DispatchQueue;

class PLATFORM_DISPATCH_EXPORT DispatchGroup {
public:
    DispatchGroup();
    DispatchGroup(const DispatchGroup&) = delete;
    DispatchGroup& operator=(const DispatchGroup&) = delete;
    ~DispatchGroup();

    // Counts one more task in the group.
    void enter();
    // Counts one task done; when none is left, enqueues the notify blocks and wakes the waiters.
    // REQUIRES: a matching enter() (else throws std::logic_error).
    void leave();

    // Enters the group, runs `block` asynchronously on `queue`, and leaves when the block returns.
    void async(const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block);

    // Enqueues `block` on `queue` once the group is empty: at once when it is empty now, else when the
    // last task leaves.
    void notify(const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block);

    // Blocks the calling thread until the group is empty.
    void wait();
    // Blocks until the group is empty (returns success) or `timeout` of real time has passed (returns
    // timedOut).
    DispatchWaitResult wait(Duration timeout);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform::dispatch
