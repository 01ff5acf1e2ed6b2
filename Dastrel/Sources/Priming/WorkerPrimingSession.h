// A priming session of a worker's record-data library: forwards "enqueue" and "cancel" to the session
// object that the library's session factory returned.
//
// Each call runs on the worker context's queue; completions run on the global queue, after the script
// call returned (the session does not wait for any script promise). A call fails with a PrimingError
// when the script method throws (code `unknown`, the exception's text) or when the worker context is
// gone (code `serviceUnavailable`).
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingSession.h"
#include "Platform/Script/ScriptValue.h"

#include <string>

namespace dastrel {

class DASTREL_EXPORT WorkerPrimingSession : public PrimingSession {
public:
    explicit WorkerPrimingSession(platform::script::ScriptValue api);
    WorkerPrimingSession(const WorkerPrimingSession&) = delete;
    WorkerPrimingSession& operator=(const WorkerPrimingSession&) = delete;

    void enqueue(const PrimingRequest& request, Completion completion) override;
    void cancel(Completion completion) override;

private:
    void invoke(const std::string& method,
                std::function<std::vector<platform::script::ScriptValue>(platform::script::ScriptContext& context)>
                    makeArguments,
                Completion completion);

    platform::script::ScriptValue api_;
};

}  // namespace dastrel
