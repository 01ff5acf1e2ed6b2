// The version of the server's web-runtime API, a segment of the application endpoint.
//
// Versions are ordered by their raw texts compared as strings. Thread safety: a plain value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

enum class ServerAPIVersion { v57, v58, v59, v60 };

// "v57.0", "v58.0", "v59.0", "v60.0".
std::string rawValue(ServerAPIVersion version);
// The version whose raw value is exactly `text`; nothing otherwise.
std::optional<ServerAPIVersion> serverAPIVersionFromRawValue(std::string_view text);

bool operator<(ServerAPIVersion a, ServerAPIVersion b);
bool operator<=(ServerAPIVersion a, ServerAPIVersion b);
bool operator>(ServerAPIVersion a, ServerAPIVersion b);
bool operator>=(ServerAPIVersion a, ServerAPIVersion b);

}  // namespace corvessa
