// The version of the server's web-runtime API, a segment of the application endpoint.
//
// Versions are ordered by their raw texts compared as strings. Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

enum class ServerAPIVersion { v57, v58, v59, v60 };

// "v57.0", "v58.0", "v59.0", "v60.0".
CORVESSA_EXPORT std::string rawValue(ServerAPIVersion version);
// The version whose raw value is exactly `text`; nothing otherwise.
CORVESSA_EXPORT std::optional<ServerAPIVersion> serverAPIVersionFromRawValue(std::string_view text);

CORVESSA_EXPORT bool operator<(ServerAPIVersion a, ServerAPIVersion b);
CORVESSA_EXPORT bool operator<=(ServerAPIVersion a, ServerAPIVersion b);
CORVESSA_EXPORT bool operator>(ServerAPIVersion a, ServerAPIVersion b);
CORVESSA_EXPORT bool operator>=(ServerAPIVersion a, ServerAPIVersion b);

}  // namespace corvessa
