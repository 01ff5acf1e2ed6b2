// Runs asynchronous jobs one at a time, first in first out, on one serial queue: a job starts on the
// queue, does its work wherever it likes, and calls `done` when it has finished; only then does the next
// job start. This keeps work serialised without blocking a thread while a job waits for the network.
//
// Jobs already handed in run even when the owner of the line is released meanwhile.
// Thread safety: `enqueue` may be called from any thread; each job must call its `done` exactly once.
#pragma once

#include "Corvessa/Export.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::dispatch {
class DispatchQueue;
}

namespace corvessa {

class CORVESSA_EXPORT AsyncSerialLine {
public:
    using Done = std::function<void()>;
    using Job = std::function<void(Done done)>;

    explicit AsyncSerialLine(std::string queueLabel);
    AsyncSerialLine(const AsyncSerialLine&) = delete;
    AsyncSerialLine& operator=(const AsyncSerialLine&) = delete;

    // The queue on which jobs start.
    const std::shared_ptr<platform::dispatch::DispatchQueue>& queue() const;

    void enqueue(Job job);

private:
    struct State;
    static void startNext(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace corvessa
