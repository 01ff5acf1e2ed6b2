/*
 * Runs main() on start and leaves the operation executing until finish() is called.
 */
#include "Platform/Dispatch/AsynchronousOperation.h"

namespace platform::dispatch {

void AsynchronousOperation::start() {
    // Nothing runs, not even the cancellation check, when the move to executing is refused.
    if (!markExecuting()) return;
    if (isCancelled()) {
        markFinished();
        return;
    }
    main();
}

bool AsynchronousOperation::isAsynchronous() const { return true; }

void AsynchronousOperation::finish() { markFinished(); }

}  // namespace platform::dispatch
