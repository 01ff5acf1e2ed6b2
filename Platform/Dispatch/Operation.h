// A unit of work with a life cycle (pending, executing, finished), a queue priority, dependencies on
// other operations, cancellation and a completion block. Usually run by an OperationQueue.
//
// An operation is ready when every dependency has finished, or as soon as it is cancelled (a cancelled
// operation ignores its dependencies so that it can leave its queue at once). Started after being
// cancelled, it finishes without running its work; its dependents are released either way.
//
// Subclasses put their work in main(). Asynchronous work derives from AsynchronousOperation instead.
// Overrides of isReady()/isCancelled() are called while the operation's queue holds its lock: they must
// not call back into that queue.
//
// Thread safety: every operation may be called from any thread. Held by std::shared_ptr.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::dispatch {

namespace internal {
class OperationQueueCore;
}

// Named queue priorities. Any int is accepted; ready operations run highest value first.
struct PLATFORM_DISPATCH_EXPORT QueuePriority {
    static constexpr int veryLow = -8;
    static constexpr int low = -4;
    static constexpr int normal = 0;
    static constexpr int high = 4;
    static constexpr int veryHigh = 8;
};

class PLATFORM_DISPATCH_EXPORT Operation : public std::enable_shared_from_this<Operation> {
public:
    Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    virtual ~Operation();

    // Runs the operation on the calling thread: if it is cancelled, finishes it without running
    // main(); else marks it executing, runs main() and finishes it. Does nothing once started.
    virtual void start();
    // The work. The default does nothing.
    virtual void main();

    // Marks the operation cancelled. Work that has started is not interrupted: it may poll
    // isCancelled(). A pending operation becomes ready at once.
    virtual void cancel();
    virtual bool isCancelled() const;
    virtual bool isReady() const;
    virtual bool isAsynchronous() const;
    bool isExecuting() const;
    bool isFinished() const;

    int queuePriority() const;
    // A queue orders its waiting operations by the priority they had when they were added; set it
    // before adding the operation.
    void setQueuePriority(int priority);

    // The operation will not be ready before `operation` has finished.
    // REQUIRES: this operation is held by a std::shared_ptr; called before it starts; no dependency
    // cycles. Throws std::invalid_argument for a dependency on itself.
    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    // Sets the block that runs once the operation has finished, on the thread that finished it, before
    // its dependents are released and before its queue counts it done.
    void setCompletionBlock(std::function<void()> block);

    // Blocks until the operation has finished.
    // REQUIRES: not called from the operation's own work (it would never return).
    void waitUntilFinished() const;

protected:
    // Moves a pending operation to executing. Returns false (and changes nothing) when the operation
    // has already started or finished.
    bool markExecuting();
    // Moves the operation to finished, runs the completion block, then releases its dependents and its
    // queue slot. Calls after the first are ignored.
    void markFinished();

private:
    friend class internal::OperationQueueCore;
    enum class State { pending, executing, finished };

    // Hands the operation to `queue`. Throws std::invalid_argument when it already belongs to a queue
    // or has started.
    void attach(const std::shared_ptr<internal::OperationQueueCore>& queue);
    void readinessMayHaveChanged() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable finishedChanged_;
    State state_ = State::pending;
    bool cancelled_ = false;
    bool attached_ = false;
    int priority_ = QueuePriority::normal;
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::vector<std::weak_ptr<Operation>> dependents_;
    std::weak_ptr<internal::OperationQueueCore> queue_;
    std::function<void()> completionBlock_;
};

}  // namespace platform::dispatch
