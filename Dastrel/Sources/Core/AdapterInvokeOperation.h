// One invoke or subscribe call of the data service on the shared adapter queue.
//
// Starting it runs its work block, which hands the call to the record-data library; it then stays
// executing, holding one of the queue's slots, until adapterDidEmit() marks it finished (the library's
// first answer, a failure, or the watchdog). Setting shouldNotStart before the queue starts it makes it
// finish at once without running the block.
//
// Thread safety: every operation may be called from any thread; adapterDidEmit() finishes the
// operation at most once.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestPriority.h"
#include "Platform/Dispatch/AsynchronousOperation.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace dastrel {

class DASTREL_EXPORT AdapterInvokeOperation : public platform::dispatch::AsynchronousOperation {
public:
    enum class State { ready, executing, finished };

    // The queue priority follows `adapterPriority`: high 4, normal 0, background -8.
    static std::shared_ptr<AdapterInvokeOperation> make(AdapterRequestPriority adapterPriority);
    explicit AdapterInvokeOperation(AdapterRequestPriority adapterPriority);

    // REQUIRES: set before the operation is added to a queue.
    void setWorkBlock(std::function<void()> block);

    bool shouldNotStart() const;
    // Once set on an operation that has not started, it finishes without running its block when
    // started. No effect on an executing or finished operation.
    void setShouldNotStart(bool value);

    // Finishes the operation unless it is finished already; later calls do nothing.
    void adapterDidEmit();

    State state() const;
    // "Ready", "Executing", "Finished".
    static std::string rawValue(State state);

    void start() override;
    void main() override;
    bool isCancelled() const override;

private:
    mutable std::mutex stateLock_;
    std::function<void()> workBlock_;
    bool shouldNotStart_ = false;
    bool started_ = false;
};

}  // namespace dastrel
