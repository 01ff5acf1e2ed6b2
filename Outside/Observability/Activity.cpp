/*
 * Gives activities a default name taken from their context, and a start time setter that does
 * nothing.
 */
#include "Outside/Observability/Activity.h"

namespace outside::observability {

std::string Activity::identifyingText() const {
    const auto ownContext = context();
    if (!ownContext) return "Activity";
    // The context is made for work started under this activity, so its parentActivityId is this
    // activity's own id.
    return "Activity " + ownContext->parentActivityId.value_or("") + " of trace " + ownContext->traceId;
}

void Activity::setStartTime(double) {}

}  // namespace outside::observability
