// The observability context under which a piece of work is recorded: the trace it belongs to (its root
// activity), the activity it runs under, and whether the root activity is sampled. Providers and
// transports pass it along unread.
//
// Thread safety: a value type.
#pragma once

#include "Outside/Observability/Export.h"

#include <optional>
#include <string>

namespace outside::observability {

struct OUTSIDE_OBSERVABILITY_EXPORT InstrumentationContext {
    std::string traceId;
    std::optional<std::string> parentActivityId;
    bool isRootActivitySampled = false;

    bool operator==(const InstrumentationContext&) const = default;
};

}  // namespace outside::observability
