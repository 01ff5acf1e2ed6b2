// One priming session: queues priming work and cancels it.
//
// Thread safety: every operation may be called from any thread; each completion is called exactly once.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/RecordIdsAndFields.h"
#include "Platform/Foundation/Result.h"

#include <functional>

namespace dastrel {

class DASTREL_EXPORT PrimingSession {
public:
    using Completion = std::function<void(platform::foundation::Result<void> result)>;

    virtual ~PrimingSession() = default;

    // Queues the loading of `request`. Progress reaches the session's event handler.
    virtual void enqueue(const PrimingRequest& request, Completion completion) = 0;
    // Stops the session's work.
    virtual void cancel(Completion completion) = 0;
};

}  // namespace dastrel
