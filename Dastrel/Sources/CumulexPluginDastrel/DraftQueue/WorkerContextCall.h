// Calls into a worker's script objects only from the worker context's own queue.
//
// Thread safety: may be called from any thread.
#pragma once

#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <memory>

namespace dastrel {

// Runs `body` with the context of `value` on that context's queue: inline when the caller is already
// there, else from a posted block. When the context no longer exists (now, or by the time the block
// runs), runs `whenGone` instead, on the calling thread or on the queue. Exactly one of the two runs.
inline void performOnWorker(const platform::script::ScriptValue& value,
                            std::function<void(platform::script::ScriptContext& context)> body,
                            std::function<void()> whenGone) {
    auto context = value.context();
    if (!context) {
        whenGone();
        return;
    }
    std::weak_ptr<platform::script::ScriptContext> weakContext = context;
    // The block holds the context weakly, so that a call waiting on the queue does not keep a worker alive.
    context->perform([weakContext, body = std::move(body), whenGone = std::move(whenGone)] {
        if (auto live = weakContext.lock()) {
            body(*live);
        } else {
            whenGone();
        }
    });
}

}  // namespace dastrel
