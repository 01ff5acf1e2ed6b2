// Control of the main queue (DispatchQueue::main()) by the owner of the main thread.
//
// Blocks posted to the main queue wait until someone drains it: tests call drain() by hand, and a host
// main loop (for example a GLib main loop) installs a wake-up handler that schedules a drain on its
// own thread. Blocks run one at a time, in the order they were posted, on the draining thread; while
// a block runs, DispatchQueue::main()->isCurrent() is true on that thread.
//
// Thread safety: every function may be called from any thread; concurrent drains take turns.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <cstddef>
#include <functional>

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT MainQueue {
public:
    MainQueue() = delete;

    // Runs posted blocks on the calling thread until the main queue is empty, including blocks that
    // those blocks post. Returns how many blocks ran. An exception thrown by a block leaves drain()
    // and the blocks after it stay queued.
    // REQUIRES: not called from a block running on the main queue (else throws std::logic_error).
    static std::size_t drain();

    // The number of blocks waiting to run.
    static std::size_t pendingCount();

    // Installs `handler` (or removes it, when empty). It is called on the posting thread after every
    // block posted to the main queue, including timer blocks; it must not block and should only
    // arrange for drain() to run soon on the main thread.
    static void setWakeUpHandler(std::function<void()> handler);

    // True on the thread that owns the main queue (the process's initial thread unless a host named
    // another with setMainThread()) and on any thread while it runs a main-queue block. UI objects assert
    // it; unlike DispatchQueue::main()->isCurrent(), it is also true outside drained blocks.
    static bool isMainThread();

    // Names the calling thread as the owner of the main queue (a host whose main loop runs elsewhere).
    static void setMainThread();
};

}  // namespace platform::dispatch
