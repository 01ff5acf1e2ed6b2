// The observability context under which a piece of work is recorded: the trace it belongs to and the
// activity it runs under. Providers and transports pass it along unread.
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

    bool operator==(const InstrumentationContext&) const = default;
};

}  // namespace outside::observability
