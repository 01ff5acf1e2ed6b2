// Extra application data that a provider hands to the observability framework with its telemetry; the
// framework sends it along unread.
//
// Thread safety: a value type.
#pragma once

#include <map>
#include <string>

namespace outside::observability {

struct AppPayload {
    std::map<std::string, std::string> values;

    bool operator==(const AppPayload&) const = default;
};

}  // namespace outside::observability
