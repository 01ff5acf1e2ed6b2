// The tracing context the record-data library and the worker receive, made from an observability
// instrumentation context: `rootId` is the context's root (trace) id, `isRootActivitySampled` its
// sampled flag and `traceId` its parent activity id. No context gives none.
//
// Thread safety: a pure function.
#pragma once

#include "Corvessa/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.h"
#include "Outside/Observability/InstrumentationContext.h"

#include <optional>

namespace corvessa {

CORVESSA_EXPORT std::optional<dastrel::ObservabilityContext> observabilityContext(
    const std::optional<outside::observability::InstrumentationContext>& context);

}  // namespace corvessa
