// The base of operations whose work goes on after start() returns.
//
// start() marks the operation executing and calls main(), which begins the work (for example hands it
// to another thread or waits for a callback). The operation stays executing, and keeps its slot in its
// queue, until the work calls finish(). Started after being cancelled, it finishes at once without
// calling main().
//
// Thread safety: as Operation; finish() may be called from any thread, and only the first call counts.
#pragma once

#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/Operation.h"

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT AsynchronousOperation : public Operation {
public:
    void start() override;
    bool isAsynchronous() const override;
    void main() override = 0;

    // Marks the operation finished, which releases its queue slot and its dependents. Later calls are
    // ignored.
    void finish();
};

}  // namespace platform::dispatch
