// The runtime's level of a log line: info, warning or error (there is no debug level).
//
// Distinct from the extension SDK's level. Records code it as its raw value ("info", "warning", "error");
// any other text does not decode. Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

enum class LogLevel { info, warning, error };

// "info", "warning" or "error".
CORVESSA_EXPORT std::string rawValue(LogLevel level);
// The level whose raw value is exactly `text` (case-sensitive); nothing otherwise.
CORVESSA_EXPORT std::optional<LogLevel> logLevelFromRawValue(std::string_view text);
// The sign a line shows for the level: nothing for info, U+26A0 U+FE0F for warning, U+1F4A5 for error.
CORVESSA_EXPORT std::string symbol(LogLevel level);

}  // namespace corvessa
