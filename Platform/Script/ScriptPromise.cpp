/*
 * Settles and observes promises through the engine's own functions. A deferred promise is kept as
 * three protected values, the promise and its two resolving functions, and settling it is an
 * ordinary script call. For reactions, native handlers are wrapped as script functions and passed
 * to the value's own "then".
 */
#include "Platform/Script/ScriptPromise.h"

#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/Internal/ContextCore.h"
#include "Platform/Script/ScriptContext.h"

#include <utility>

namespace platform::script {

ScriptPromise::ScriptPromise(ScriptValue promise, ScriptValue resolve, ScriptValue reject)
    : promise_(std::move(promise)), resolve_(std::move(resolve)), reject_(std::move(reject)) {}

ScriptPromise ScriptPromise::makeDeferred(ScriptContext& context) {
    const auto& core = context.core();
    JSGlobalContextRef raw = core->context();
    JSObjectRef resolve = nullptr;
    JSObjectRef reject = nullptr;
    JSValueRef exception = nullptr;
    JSObjectRef promise = JSObjectMakeDeferredPromise(raw, &resolve, &reject, &exception);
    if (exception) throw ScriptException::fromThrownValue(ScriptValue::wrap(core, exception));
    if (!promise) throw ScriptException("The engine could not make a promise.");
    return ScriptPromise(ScriptValue::wrap(core, promise), ScriptValue::wrap(core, resolve),
                         ScriptValue::wrap(core, reject));
}

ScriptValue ScriptPromise::makeResolved(ScriptContext& context, const ScriptValue& value) {
    ScriptPromise deferred = makeDeferred(context);
    deferred.resolve(value);
    // The resolving functions are let go with `deferred`; the returned copy keeps the promise
    // protected.
    return deferred.promise();
}

ScriptValue ScriptPromise::makeRejected(ScriptContext& context, const ScriptValue& reason) {
    ScriptPromise deferred = makeDeferred(context);
    deferred.reject(reason);
    return deferred.promise();
}

void ScriptPromise::resolve(const ScriptValue& value) const { resolve_.call({value}); }

void ScriptPromise::reject(const ScriptValue& reason) const { reject_.call({reason}); }

bool then(const ScriptValue& value, ReactionHandler onFulfilled, ReactionHandler onRejected) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(value);
    // A "then" getter that throws is reported by property(), which gives undefined, so the answer
    // here is false.
    if (!value.isObject() || !value.property("then").isFunction()) return false;
    auto context = value.context();
    // The last owner may be gone while its close is still waiting on the queue; no function can be
    // made without the owner.
    if (!context) return false;
    auto reaction = [](ReactionHandler handler) {
        return [handler = std::move(handler)](const std::vector<ScriptValue>& arguments) {
            // An empty onFulfilled still becomes a function. It swallows the value, and the
            // derived promise is fulfilled with undefined instead of passing the value on.
            if (handler) handler(arguments.empty() ? ScriptValue() : arguments.front());
            return ScriptValue();
        };
    };
    std::vector<ScriptValue> arguments{
        ScriptValue::makeFunction(*context, "onFulfilled", reaction(std::move(onFulfilled)))};
    if (onRejected)
        arguments.push_back(ScriptValue::makeFunction(*context, "onRejected", reaction(std::move(onRejected))));
    value.invokeMethod("then", arguments);
    return true;
}

}  // namespace platform::script
