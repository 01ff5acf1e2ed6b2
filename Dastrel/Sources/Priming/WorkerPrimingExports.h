// The objects handed to a worker's priming API, built as script objects whose properties script can
// read but not change:
//   session config   {primingEventHandler}: the handler object, or undefined when there is none;
//   unit of work     {type: "record-fields", records: {<object API name>: {ids: [...], fields: [...]}}}.
//
// Thread safety: REQUIRES the context's queue.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Priming/PrimingSessionConfig.h"
#include "Dastrel/Sources/Priming/RecordIdsAndFields.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

namespace dastrel {

DASTREL_EXPORT platform::script::ScriptValue makeWorkerPrimingSessionConfig(platform::script::ScriptContext& context,
                                                                            const PrimingSessionConfig& config);

DASTREL_EXPORT platform::script::ScriptValue makeRecordFieldPrimingWork(platform::script::ScriptContext& context,
                                                                        const PrimingRequest& request);

}  // namespace dastrel
