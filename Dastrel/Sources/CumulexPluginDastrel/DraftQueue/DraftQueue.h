// The native handle on a worker's script draft queue (the environment's "draftQueue" object): asks it
// to process its next pending offline edit and reports the outcome as a ProcessActionResult.
//
// Script is called only on the worker context's queue; `response` runs on that queue too, when the
// queue's promise settles.
//
// Thread safety: processNextAction() may be called from any thread. Holds no mutable state.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueNativeError.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/ProcessActionResult.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <memory>

namespace dastrel {

class DASTREL_EXPORT DraftQueue {
public:
    using Response = std::function<void(platform::foundation::Result<ProcessActionResult> result)>;

    explicit DraftQueue(platform::script::ScriptValue draftQueue);
    DraftQueue(const DraftQueue&) = delete;
    DraftQueue& operator=(const DraftQueue&) = delete;

    // Invokes the script's "processNextAction" and calls `response` exactly once: with the result the
    // promise resolved with; or with a DraftQueueNativeError: `decodingPromiseError` when it resolved
    // with anything else or no promise came back, `promiseRejection` with the rejection value's "error"
    // text (or the exception's text when the call threw), `workerUnavailable` when the context is gone
    // or the promise was dropped without settling.
    void processNextAction(Response response);

private:
    platform::script::ScriptValue draftQueue_;
};

}  // namespace dastrel
