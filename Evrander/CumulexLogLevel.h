// The four levels of bridge plugin log lines. A lower raw value is more severe; a logger that filters
// compares raw values.
//
// Thread safety: a value type.
#pragma once

#include "Evrander/Export.h"

#include <optional>
#include <string>

namespace evrander {

enum class CumulexLogLevel : int { ERROR = 0, WARNING = 1, INFO = 2, DEBUG = 3 };

// The level with raw value `rawValue`; nothing outside 0 to 3.
EVRANDER_EXPORT std::optional<CumulexLogLevel> cumulexLogLevelFromRawValue(int rawValue);

EVRANDER_EXPORT int rawValue(CumulexLogLevel level);

// "ERROR", "WARNING", "INFO" or "DEBUG".
EVRANDER_EXPORT std::string description(CumulexLogLevel level);

}  // namespace evrander
