/*
 * Forwards priming work and cancellation to a script session object. Both operations go through
 * invoke, which moves to the worker's queue, builds the arguments there, calls the named method
 * and reports through finish on the global queue. Success means that the script call returned
 * without throwing, not that the records are loaded.
 */
#include "Dastrel/Sources/Priming/WorkerPrimingSession.h"

#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/WorkerContextCall.h"
#include "Dastrel/Sources/Priming/PrimingError.h"
#include "Dastrel/Sources/Priming/WorkerPrimingExports.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Script/ScriptException.h"

namespace dastrel {

using platform::foundation::makeError;
using platform::foundation::Result;
using platform::script::ScriptContext;
using platform::script::ScriptValue;

namespace {

void finish(const PrimingSession::Completion& completion, Result<void> result) {
    platform::dispatch::DispatchQueue::global()->async(
        [completion, result = std::move(result)] { completion(result); });
}

}  // namespace

WorkerPrimingSession::WorkerPrimingSession(ScriptValue api) : api_(std::move(api)) {}

void WorkerPrimingSession::enqueue(const PrimingRequest& request, Completion completion) {
    invoke(
        "enqueue",
        [request](ScriptContext& context) { return std::vector{makeRecordFieldPrimingWork(context, request)}; },
        std::move(completion));
}

void WorkerPrimingSession::cancel(Completion completion) {
    invoke(
        "cancel", [](ScriptContext&) { return std::vector<ScriptValue>{}; }, std::move(completion));
}

// Arguments come as a function, not a finished list, because script values need the context, which
// is available inside the worker block.
void WorkerPrimingSession::invoke(const std::string& method,
                                  std::function<std::vector<ScriptValue>(ScriptContext& context)> makeArguments,
                                  Completion completion) {
    // Capturing a copy of api_ rather than this lets the session be released while a call is still
    // waiting.
    performOnWorker(
        api_,
        [api = api_, method, makeArguments = std::move(makeArguments), completion](ScriptContext& context) {
            try {
                // Building the arguments inside the try means a ScriptException thrown there also
                // reaches the completion as a failure. The method's return value is dropped.
                api.invokeMethodOrThrow(method, makeArguments(context));
                finish(completion, Result<void>::success());
            } catch (const platform::script::ScriptException& exception) {
                finish(completion, Result<void>::failure(makeError(
                                       PrimingError(PrimingError::ErrorCode::unknown, exception.description()))));
            }
        },
        [completion] {
            // The separate code lets a caller tell a lost worker from a script method that threw,
            // which gives unknown.
            finish(completion, Result<void>::failure(makeError(PrimingError(PrimingError::ErrorCode::serviceUnavailable,
                                                                            "The priming worker is gone"))));
        });
}

}  // namespace dastrel
