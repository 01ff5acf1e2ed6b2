// The priming service of a worker's record-data library: creates sessions through the library's
// session factory, the environment's "dastrelWorkerApi.createPrimingSession".
//
// The factory is called on the worker context's queue; completions run on the global queue. Events of
// a session's handler reach it in order (see WorkerPrimingEventHandler).
//
// Thread safety: createPrimingSession() may be called from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingService.h"
#include "Platform/Script/ScriptValue.h"

#include <memory>

namespace dastrel {

class DASTREL_EXPORT WorkerPrimingService : public PrimingService {
public:
    // The service over `environment`'s "dastrelWorkerApi"; nothing unless that property is an object
    // (a function qualifies) with an object property "createPrimingSession".
    // REQUIRES: on the environment's context queue (any thread when `environment` is empty).
    static std::shared_ptr<WorkerPrimingService> make(const platform::script::ScriptValue& environment);

    WorkerPrimingService(const WorkerPrimingService&) = delete;
    WorkerPrimingService& operator=(const WorkerPrimingService&) = delete;

    // Calls the factory as a plain function with the session config object. Gives a WorkerPrimingSession
    // over whatever the factory returned; fails with PrimingError {unknown, "Unable to create priming
    // session"} when the factory throws or the worker context is gone.
    void createPrimingSession(const PrimingSessionConfig& config, SessionCompletion completion) override;

private:
    explicit WorkerPrimingService(platform::script::ScriptValue primingSessionFactory);

    platform::script::ScriptValue primingSessionFactory_;
};

}  // namespace dastrel
