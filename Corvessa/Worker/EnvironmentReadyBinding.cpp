/*
 * Turns the object a worker hands over when it is ready into the services that talk to it. The
 * environment is checked first, and only one that passes may be built over, since the build reads
 * the required properties without testing them again. The build moves state out of the services
 * that are live now, so calls recorded earlier carry over to the new ones.
 */
#include "Corvessa/Worker/EnvironmentReadyBinding.h"

#include "Corvessa/Common/Logger.h"
#include "Dastrel/Sources/Core/DataService.h"
#include "Dastrel/Sources/Core/DraftManager.h"
#include "Dastrel/Sources/Priming/WorkerPrimingService.h"

namespace corvessa {

using platform::script::ScriptValue;

std::optional<WorkerEnvironmentError> EnvironmentReadyBinding::check(const ScriptValue& environment) {
    // This has to come first, because JavaScript has no properties to read on null or undefined.
    if (environment.isUndefined() || environment.isNull())
        return WorkerEnvironmentError::environmentIsNullOrUndefined();
    for (const char* name : {"dastrelWorkerApi", "draftManager"}) {
        // The first missing name is reported: if both are absent, the error names
        // "dastrelWorkerApi".
        if (!environment.property(name).isObject()) return WorkerEnvironmentError::missingJSObject(name);
    }
    return std::nullopt;
}

WorkerEnvironmentState EnvironmentReadyBinding::build(
    const ScriptValue& environment, const WorkerEnvironmentState& current,
    const std::shared_ptr<dastrel::BatchingDraftManager>& draftSubstitute,
    std::shared_ptr<dastrel::BinaryStore> binaryStore, dastrel::DraftQueueProxy& draftQueueProxy) {
    WorkerEnvironmentState ready;
    ready.setDataService(dastrel::DataService::create(environment.property("dastrelWorkerApi"), std::move(binaryStore),
                                                      current.dataServiceState->takeState(),
                                                      dastrel::DataService::defaultWatchdogTimeout));
    // Compares identity, not content: the substitute is still live only before the first ready
    // environment.
    auto batch = current.draftManager == draftSubstitute ? draftSubstitute->takeBatch()
                                                         : current.draftManagerBatching->batching();
    ready.setDraftManager(
        dastrel::DraftManager::create(environment.property("draftManager"), std::move(batch), sharedWorkQueue()));
    if (auto draftQueue = environment.property("draftQueue"); draftQueue.isObject()) {
        ready.draftQueue = std::make_shared<dastrel::DraftQueue>(draftQueue);
        Logger::info("Draft queue initialized", Logger::Subsystem::worker, Logger::Category::unspecified);
    } else {
        // A missing queue is logged, but the build goes on.
        Logger::error(
            "Draft queue initialization error: " + WorkerEnvironmentError::missingJSObject("draftQueue").description(),
            Logger::Subsystem::worker, Logger::Category::unspecified);
    }
    auto cumulexDraftQueue = environment.property("cumulexDraftQueue");
    // The proxy outlives this build, so an environment without the object must clear the one set
    // earlier.
    draftQueueProxy.setCumulexDraftQueue(cumulexDraftQueue.isObject() ? std::optional(cumulexDraftQueue)
                                                                      : std::nullopt);
    ready.primingService = dastrel::WorkerPrimingService::make(environment);
    return ready;
}

const std::shared_ptr<platform::dispatch::DispatchQueue>& EnvironmentReadyBinding::sharedWorkQueue() {
    // Never destroyed: work may still run on it while the process exits.
    static const auto* queue = new std::shared_ptr<platform::dispatch::DispatchQueue>(
        platform::dispatch::DispatchQueue::makeSerial("com.quorvane.velmora.WorkerEnvironment"));
    return *queue;
}

}  // namespace corvessa
