/*
 * Turns calls that script makes on two functions into events for a native priming handler. Each
 * function decodes its first argument during the call and queues the native result, so no script
 * value travels to the event queue. Both kinds of event share one serial queue, which keeps errors
 * and primed ids in order relative to each other.
 */
#include "Dastrel/Sources/Priming/WorkerPrimingEventHandler.h"

#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/JSValueDecoder.h"
#include "Platform/Script/ContextQueueAssertion.h"

namespace dastrel {

using platform::script::ScriptContext;
using platform::script::ScriptValue;

namespace {

// Decodes T from a script value. A value that does not fit gives nothing and sets `failure` to a
// PrimingError of code `unknown` carrying the decoder's text.
template <class T>
std::optional<T> decodeEvent(const ScriptValue& value, PrimingError& failure) {
    // A CumulexError is turned into a failure; an exception of another type passes through to the
    // caller.
    try {
        return outside::cumulex::JSValueDecoder().decode<T>(value);
    } catch (const outside::cumulex::CumulexError& error) {
        failure = PrimingError(PrimingError::ErrorCode::unknown, error.description());
        return std::nullopt;
    }
}

// A call without arguments yields an empty value for the decoder to judge, since front() on an
// empty list is undefined. Further arguments are ignored.
ScriptValue argument(const std::vector<ScriptValue>& arguments) {
    return arguments.empty() ? ScriptValue() : arguments.front();
}

}  // namespace

// std::make_shared cannot reach the private constructor, hence the plain new. The handler must be
// owned by a shared_ptr, because scriptObject calls shared_from_this.
std::shared_ptr<WorkerPrimingEventHandler> WorkerPrimingEventHandler::make(
    std::shared_ptr<PrimingEventHandler> target) {
    return std::shared_ptr<WorkerPrimingEventHandler>(new WorkerPrimingEventHandler(std::move(target)));
}

WorkerPrimingEventHandler::WorkerPrimingEventHandler(std::shared_ptr<PrimingEventHandler> target)
    : target_(std::move(target)),
      events_(platform::dispatch::DispatchQueue::makeSerial("com.quorvane.dastrel.PrimingEvents")) {}

ScriptValue WorkerPrimingEventHandler::scriptObject(ScriptContext& context) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    // makeWorkerPrimingSessionConfig drops its own pointer once scriptObject returns, so the
    // references captured by the two functions are what keeps the handler alive.
    auto self = shared_from_this();
    auto onError = [self](const std::vector<ScriptValue>& arguments) {
        PrimingError failure;
        auto error = decodeEvent<PrimingError>(argument(arguments), failure);
        self->deliverError(error ? std::move(*error) : failure);
        return ScriptValue();
    };
    auto onPrimed = [self](const std::vector<ScriptValue>& arguments) {
        PrimingError failure;
        auto ids = decodeEvent<std::vector<std::string>>(argument(arguments), failure);
        if (ids) {
            self->deliverPrimed(std::move(*ids));
        } else {
            self->deliverError(failure);
        }
        return ScriptValue();
    };
    auto object = ScriptValue::makeObject(context);
    object.setProperty("onError", ScriptValue::makeFunction(context, "onError", onError), true);
    object.setProperty("onPrimed", ScriptValue::makeFunction(context, "onPrimed", onPrimed), true);
    return object;
}

void WorkerPrimingEventHandler::deliverError(PrimingError error) {
    // The block holds the target itself and not this handler, so it does not depend on the handler
    // still existing when it runs.
    events_->async([target = target_, error = std::move(error)] { target->onError(error); });
}

void WorkerPrimingEventHandler::deliverPrimed(std::vector<std::string> ids) {
    events_->async([target = target_, ids = std::move(ids)] { target->onPrimed(ids); });
}

}  // namespace dastrel
