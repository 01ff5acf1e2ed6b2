/*
 * Creates priming sessions by calling a script factory on the worker's context queue. The factory
 * is looked up once, in make, and kept by the service. Each creation supplies one block for the
 * worker and one for a context that is gone; both report through finish, which moves the
 * completion to the global queue so that the caller's code does not hold up script.
 */
#include "Dastrel/Sources/Priming/WorkerPrimingService.h"

#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/WorkerContextCall.h"
#include "Dastrel/Sources/Priming/PrimingError.h"
#include "Dastrel/Sources/Priming/WorkerPrimingExports.h"
#include "Dastrel/Sources/Priming/WorkerPrimingSession.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/ScriptException.h"

namespace dastrel {

using platform::foundation::makeError;
using platform::script::ScriptContext;
using platform::script::ScriptValue;
using SessionResult = platform::foundation::Result<std::shared_ptr<PrimingSession>>;

namespace {

void finish(const PrimingService::SessionCompletion& completion, SessionResult result) {
    platform::dispatch::DispatchQueue::global()->async(
        [completion, result = std::move(result)] { completion(result); });
}

SessionResult unableToCreateSession() {
    return SessionResult::failure(
        makeError(PrimingError(PrimingError::ErrorCode::unknown, "Unable to create priming session")));
}

}  // namespace

std::shared_ptr<WorkerPrimingService> WorkerPrimingService::make(const ScriptValue& environment) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(environment);
    if (environment.isEmpty()) return nullptr;
    auto api = environment.property("dastrelWorkerApi");
    // Each level is checked before the next lookup, so an environment without the API gives no
    // service instead of one whose calls would fail.
    if (!api.isObject()) return nullptr;
    auto factory = api.property("createPrimingSession");
    if (!factory.isObject()) return nullptr;
    return std::shared_ptr<WorkerPrimingService>(new WorkerPrimingService(factory));
}

WorkerPrimingService::WorkerPrimingService(ScriptValue primingSessionFactory)
    : primingSessionFactory_(std::move(primingSessionFactory)) {}

void WorkerPrimingService::createPrimingSession(const PrimingSessionConfig& config, SessionCompletion completion) {
    // The block owns copies of the factory and the config, because the caller's config reference
    // and this service may be gone by the time it runs. The completion is copied into both blocks,
    // as either may have to report.
    performOnWorker(
        primingSessionFactory_,
        [factory = primingSessionFactory_, config, completion](ScriptContext& context) {
            try {
                auto api = factory.callOrThrow({makeWorkerPrimingSessionConfig(context, config)});
                // The factory's return value is wrapped without being examined here.
                finish(completion, SessionResult::success(std::make_shared<WorkerPrimingSession>(api)));
            } catch (const platform::script::ScriptException& exception) {
                // The exception's details go to the context's report, while the caller gets the
                // fixed message.
                context.reportException(exception);
                finish(completion, unableToCreateSession());
            }
        },
        [completion] { finish(completion, unableToCreateSession()); });
}

}  // namespace dastrel
