/*
 * Copies the context's fields by position, so the argument order must follow the member order of
 * the result type.
 */
#include "Corvessa/Instrumentation/ObservabilityContextConversion.h"

namespace corvessa {

std::optional<dastrel::ObservabilityContext> observabilityContext(
    const std::optional<outside::observability::InstrumentationContext>& context) {
    if (!context) return std::nullopt;
    return dastrel::ObservabilityContext{context->traceId, context->isRootActivitySampled, context->parentActivityId};
}

}  // namespace corvessa
