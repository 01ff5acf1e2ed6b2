// How an activity or event is started: under which parent context (none for a root).
//
// Thread safety: a value type.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentationContext.h"

#include <memory>

namespace outside::observability {

struct OUTSIDE_OBSERVABILITY_EXPORT InstrumentationOptions {
    std::shared_ptr<const InstrumentationContext> context;
};

}  // namespace outside::observability
