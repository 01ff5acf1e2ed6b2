// A serial queue with a thread of its own, on which a session calls its completions. Internal to the
// network layer.
//
// Work runs one item at a time, in the order it was posted. Destroying the queue lets it finish what was
// posted: from another thread the destructor waits for that; from the queue's own thread (a completion
// dropped the last reference) the thread finishes the remaining work after the current item and ends.
// When the process exits (Platform/Dispatch/ProcessExit.h), no queue runs anything more: the exit waits
// for the item that runs (unless that item ends the process), and what waits is kept, never run nor
// destroyed; a queue made after that has no thread.
//
// Thread safety: post() may be called from any thread.
#pragma once

#include "Platform/Net/Export.h"

#include <functional>
#include <memory>
#include <thread>

namespace platform::net {

class PLATFORM_NET_EXPORT CallbackQueue {
public:
    CallbackQueue();
    ~CallbackQueue();
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // Runs `work` on the queue's thread after everything posted before it.
    // REQUIRES: `work` does not throw.
    void post(std::function<void()> work);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform::net
