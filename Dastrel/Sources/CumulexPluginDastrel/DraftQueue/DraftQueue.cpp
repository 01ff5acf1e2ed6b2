/*
 * Asks a script object, on its worker's queue, to process one action and turns the promise it
 * returns into a native result. performOnWorker either runs the call or answers that the worker is
 * gone. The call in turn either throws, which answers at once, or yields a promise that
 * completePromise watches until it resolves, rejects or is dropped.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"

#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/WorkerContextCall.h"
#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/JSValueDecoder.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptException.h"
#include "Platform/Script/ScriptPromise.h"

namespace dastrel {

using platform::foundation::GenericError;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::script::ScriptContext;
using platform::script::ScriptValue;

namespace {

constexpr const char* kNoErrorFound = "Promise Rejected but no error found.";

template <class T>
Result<T> failure(DraftQueueNativeError error) {
    return Result<T>::failure(makeError(std::move(error)));
}

// The text of a rejection value's "error" property.
std::string rejectionMessage(const ScriptValue& value) {
    // A rejection with {error: "offline"} gives "offline"; an empty property gives the fixed text
    // instead.
    auto error = value.property("error");
    return error.isEmpty() ? kNoErrorFound : error.toString();
}

// Settles `result` from `promise`: a resolved value decoded as T, or the rejection's message. The first
// settlement wins (a script may call back twice or both ways); a promise dropped unsettled answers that
// the worker is unavailable.
template <class T>
void completePromise(const ScriptValue& promise, std::function<void(Result<T>)> result) {
    // Both promise handlers share this one callback, so whichever settles first uses it up for the
    // other.
    auto settle = platform::dispatch::OnceCallback<void(Result<T>)>(
                      result, [result] { result(failure<T>(DraftQueueNativeError::workerUnavailable())); },
                      platform::dispatch::RepeatPolicy::tolerate)
                      .share();
    bool attached = platform::script::then(
        promise,
        [settle](const ScriptValue& value) {
            // A late resolve is skipped before decoding, since its value could no longer change
            // the answer.
            if (settle.called()) return;
            try {
                settle(Result<T>::success(outside::cumulex::JSValueDecoder().decode<T>(value)));
            } catch (const outside::cumulex::CumulexError& error) {
                // A value that does not decode as T still counts as the settlement, so a later
                // rejection cannot replace this error.
                settle(failure<T>(DraftQueueNativeError::decodingPromiseError(makeError(error))));
            }
        },
        [settle](const ScriptValue& value) {
            settle(failure<T>(DraftQueueNativeError::promiseRejection(rejectionMessage(value))));
        });
    // With no handler attached script can never settle the call; answering here gives the specific
    // error rather than the workerUnavailable that dropping the callback would report.
    if (!attached) {
        settle(failure<T>(DraftQueueNativeError::decodingPromiseError(
            makeError(GenericError("The draft queue's processNextAction gave no promise")))));
    }
}

}  // namespace

DraftQueue::DraftQueue(ScriptValue draftQueue) : draftQueue_(std::move(draftQueue)) {}

void DraftQueue::processNextAction(Response response) {
    // The blocks capture copies of the script value and the response rather than this, so a posted
    // call does not depend on the DraftQueue still existing.
    performOnWorker(
        draftQueue_,
        [draftQueue = draftQueue_, response](ScriptContext& context) {
            ScriptValue promise;
            try {
                promise = draftQueue.invokeMethodOrThrow("processNextAction", {});
            } catch (const platform::script::ScriptException& exception) {
                context.reportException(exception);
                response(
                    failure<ProcessActionResult>(DraftQueueNativeError::promiseRejection(exception.description())));
                // Going on would hand the unassigned promise to completePromise and lead to a
                // second response.
                return;
            }
            completePromise<ProcessActionResult>(promise, response);
        },
        [response] { response(failure<ProcessActionResult>(DraftQueueNativeError::workerUnavailable())); });
}

}  // namespace dastrel
