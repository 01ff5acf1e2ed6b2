// What a worker's "onEnvironmentReady"(environment) gives: the check of the environment object and the
// services built over it.
//
// The check: a null or undefined environment is environmentIsNullOrUndefined; "dastrelWorkerApi" and
// "draftManager" must be objects (a function counts), else missingJSObject(name). "draftQueue" and
// "cumulexDraftQueue" are optional.
//
// The build takes state from the services live at that moment: the data service over
// "dastrelWorkerApi" replays what the live one (or the substitute) recorded, the draft manager over
// "draftManager" takes the live one's batch (the substitute's recorded calls), a DraftQueue over
// "draftQueue" ("Draft queue initialized", or "Draft queue initialization error: missingJSObject(...)"
// when it is not an object), the proxy's script object from "cumulexDraftQueue", and the priming service
// over the whole object (none without "createPrimingSession").
//
// Thread safety: REQUIRES the environment object's context queue.
#pragma once

#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"
#include "Corvessa/Export.h"
#include "Corvessa/Worker/WorkerEnvironmentState.h"
#include "Dastrel/Sources/Core/BatchingDraftManager.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueProxy.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Script/ScriptValue.h"

#include <memory>
#include <optional>

namespace corvessa {

class CORVESSA_EXPORT EnvironmentReadyBinding {
public:
    EnvironmentReadyBinding() = delete;

    // The error that keeps `environment` from binding, or nothing.
    static std::optional<WorkerEnvironmentError> check(const platform::script::ScriptValue& environment);

    // The ready state over a checked `environment`. `draftSubstitute` is the environment's starting
    // draft manager: while it is still the live one, its recorded calls are taken out of it.
    static WorkerEnvironmentState build(const platform::script::ScriptValue& environment,
                                        const WorkerEnvironmentState& current,
                                        const std::shared_ptr<dastrel::BatchingDraftManager>& draftSubstitute,
                                        std::shared_ptr<dastrel::BinaryStore> binaryStore,
                                        dastrel::DraftQueueProxy& draftQueueProxy);

    // The serial queue "com.quorvane.velmora.WorkerEnvironment" shared by every environment's draft manager.
    static const std::shared_ptr<platform::dispatch::DispatchQueue>& sharedWorkQueue();
};

}  // namespace corvessa
