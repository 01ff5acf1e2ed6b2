// The handler object that a worker's priming API reports to: a script object with the functions
// "onError" (one error object) and "onPrimed" (one list of record ids) that forwards each call to a
// native PrimingEventHandler.
//
// Events reach the target on a serial queue of this handler, one at a time and in the order in which
// script made the calls. An error object that does not decode reaches the target as code `unknown`
// with the decoder's text; so does an "onPrimed" argument that is not a list of texts. The handler, and
// every script function made from it, keeps the target alive.
//
// Thread safety: scriptObject() REQUIRES the context's queue; everything else may be called from any
// thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingEventHandler.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <memory>
#include <string>
#include <vector>

namespace dastrel {

class DASTREL_EXPORT WorkerPrimingEventHandler : public std::enable_shared_from_this<WorkerPrimingEventHandler> {
public:
    static std::shared_ptr<WorkerPrimingEventHandler> make(std::shared_ptr<PrimingEventHandler> target);

    WorkerPrimingEventHandler(const WorkerPrimingEventHandler&) = delete;
    WorkerPrimingEventHandler& operator=(const WorkerPrimingEventHandler&) = delete;

    // A new script object {onError, onPrimed} of `context` whose properties script can read but not
    // change.
    platform::script::ScriptValue scriptObject(platform::script::ScriptContext& context);

    // Queue one event for the target.
    void deliverError(PrimingError error);
    void deliverPrimed(std::vector<std::string> ids);

private:
    explicit WorkerPrimingEventHandler(std::shared_ptr<PrimingEventHandler> target);

    std::shared_ptr<PrimingEventHandler> target_;
    std::shared_ptr<platform::dispatch::DispatchQueue> events_;
};

}  // namespace dastrel
