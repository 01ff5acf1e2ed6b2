// Promises seen from native code: a deferred promise that native code settles, resolved and rejected
// promises, and `then` with native reaction handlers.
//
// Reactions run as microtasks; see ScriptContext.h for when the engine runs them.
//
// Thread safety: a ScriptPromise may be copied and released on any thread; every other operation
// REQUIRES the context's queue (use ScriptContext::perform to settle from elsewhere).
#pragma once

#include "Platform/Script/Export.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>

namespace platform::script {

class ScriptContext;

class PLATFORM_SCRIPT_EXPORT ScriptPromise {
public:
    // A pending promise with its resolving functions.
    static ScriptPromise makeDeferred(ScriptContext& context);
    // A promise already resolved with `value` (a thenable is followed) or rejected with `reason`.
    static ScriptValue makeResolved(ScriptContext& context, const ScriptValue& value);
    static ScriptValue makeRejected(ScriptContext& context, const ScriptValue& reason);

    const ScriptValue& promise() const { return promise_; }
    // Settle the promise; calls after the first settlement change nothing.
    void resolve(const ScriptValue& value) const;
    void reject(const ScriptValue& reason) const;

private:
    ScriptPromise(ScriptValue promise, ScriptValue resolve, ScriptValue reject);

    ScriptValue promise_;
    ScriptValue resolve_;
    ScriptValue reject_;
};

using ReactionHandler = std::function<void(const ScriptValue& value)>;

// When `value` is an object with a callable "then", calls value.then(onFulfilled, onRejected) with
// native functions running the handlers (an empty onRejected is left out, so a rejection stays
// unhandled) and returns true. Otherwise calls nothing and returns false. An exception raised by
// "then" goes to the context's exception handler; one thrown by a handler rejects the derived promise.
// REQUIRES: on the value's context queue.
PLATFORM_SCRIPT_EXPORT bool then(const ScriptValue& value, ReactionHandler onFulfilled,
                                 ReactionHandler onRejected = {});

}  // namespace platform::script
