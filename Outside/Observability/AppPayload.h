// Extra application data that a provider hands to the observability framework with its telemetry; the
// framework sends it along unread.
//
// Thread safety: a value type.
#pragma once

#include "Outside/Observability/Export.h"

#include <map>
#include <string>

namespace outside::observability {

struct OUTSIDE_OBSERVABILITY_EXPORT AppPayload {
    std::map<std::string, std::string> values;

    bool operator==(const AppPayload&) const = default;
};

}  // namespace outside::observability
