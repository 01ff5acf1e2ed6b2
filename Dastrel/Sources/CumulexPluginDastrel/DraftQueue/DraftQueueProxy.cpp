/*
 * Calls a script function that answers through two callbacks and reduces everything that can
 * happen to one text answer. callProxyMethod copies the script object under the mutex, moves to
 * the worker's queue, builds the resolve and reject functions there and passes them to script
 * after the two text arguments. Resolve, reject and a thrown exception all go through one shared
 * first-answer guard, while the checks made before that guard exists answer directly and return.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueProxy.h"

#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/WorkerContextCall.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptException.h"

namespace dastrel {

using platform::script::ScriptContext;
using platform::script::ScriptValue;

namespace {

constexpr const char* kUnableToInvoke = "unable to invoke callProxyMethod";
constexpr const char* kProxyNoErrorFound = "Promise Rejected but no error found.";
constexpr const char* kDropped = "The draft queue dropped the call without an answer";

std::string rejectionText(const ScriptValue& value) {
    // Both reject("offline") and reject({error: "offline"}) give "offline"; an object whose
    // "error" property is empty gives the fixed text.
    if (value.isString()) return value.toString();
    auto error = value.property("error");
    return error.isEmpty() ? kProxyNoErrorFound : error.toString();
}

// What script passed first; a missing argument reads as the engine's text for undefined.
std::string resolvedText(const std::vector<ScriptValue>& arguments) {
    return arguments.empty() ? "undefined" : arguments.front().toString();
}

// A bare reject() reads as "undefined" too, and does not fall back to the no-error text.
std::string rejectedText(const std::vector<ScriptValue>& arguments) {
    return arguments.empty() ? "undefined" : rejectionText(arguments.front());
}

}  // namespace

DraftQueueProxy::DraftQueueProxy(std::optional<ScriptValue> cumulexDraftQueue)
    : cumulexDraftQueue_(std::move(cumulexDraftQueue)) {}

std::optional<ScriptValue> DraftQueueProxy::cumulexDraftQueue() const {
    std::lock_guard lock(mutex_);
    return cumulexDraftQueue_;
}

void DraftQueueProxy::setCumulexDraftQueue(std::optional<ScriptValue> cumulexDraftQueue) {
    std::lock_guard lock(mutex_);
    cumulexDraftQueue_ = std::move(cumulexDraftQueue);
}

void DraftQueueProxy::callProxyMethod(const std::string& methodName, const std::string& serializedArgsArray,
                                      TextHandler onResult, TextHandler onError) {
    // Works on a copy, so the mutex is not held while script or a handler runs, and a later
    // setCumulexDraftQueue does not affect this call.
    auto object = cumulexDraftQueue();
    if (!object || object->isEmpty()) {
        onError(kUnableToInvoke);
        return;
    }
    performOnWorker(
        *object,
        [object = *object, methodName, serializedArgsArray, onResult, onError](ScriptContext& context) {
            // The property is looked up on each call and only here on the worker's queue, because
            // reading it already touches script.
            auto function = object.property("callProxyMethod");
            if (function.isUndefined()) {
                onError(kUnableToInvoke);
                return;
            }
            // The first of resolve, reject or a throw answers; both callbacks dropped uncalled answer kDropped.
            auto answer = platform::dispatch::makeFirstAnswer([onError] { onError(kDropped); });
            // Each function holds its own copy of the guard, so the kDropped answer can come only
            // after this block has ended and script has released both functions.
            auto resolve = ScriptValue::makeFunction(context, "resolve",
                                                     [answer, onResult](const std::vector<ScriptValue>& arguments) {
                                                         // The arguments are turned into text inside the
                                                         // guard, so a call that comes too late converts
                                                         // nothing.
                                                         answer([&] { onResult(resolvedText(arguments)); });
                                                         return ScriptValue();
                                                     });
            auto reject = ScriptValue::makeFunction(context, "reject",
                                                    [answer, onError](const std::vector<ScriptValue>& arguments) {
                                                        answer([&] { onError(rejectedText(arguments)); });
                                                        return ScriptValue();
                                                    });
            try {
                function.callOrThrow({ScriptValue::makeString(context, methodName),
                                      ScriptValue::makeString(context, serializedArgsArray), resolve, reject});
            } catch (const platform::script::ScriptException& exception) {
                context.reportException(exception);
                // If script had already called resolve or reject before throwing, that answer
                // stands and the exception is only reported to the context.
                answer([&] { onError(exception.description()); });
            }
        },
        [onError] { onError(kUnableToInvoke); });
}

}  // namespace dastrel
