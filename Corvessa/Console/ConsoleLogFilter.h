// The filters of the console's log screen: which records of a snapshot the list shows. Declared in the
// order the filter bar shows them; each is identified by its raw value ("all", "warning", ..., "mhc").
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Export.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

enum class ConsoleLogFilter { all, warning, error, performance, bootstrap, module, binary, worker, mhc };

// Every filter, in declaration order.
CORVESSA_EXPORT const std::array<ConsoleLogFilter, 9>& allConsoleLogFilters();
CORVESSA_EXPORT std::string rawValue(ConsoleLogFilter filter);
// The filter whose raw value is exactly `text`; nothing otherwise.
CORVESSA_EXPORT std::optional<ConsoleLogFilter> consoleLogFilterFromRawValue(std::string_view text);
// Whether `filter` keeps `log`: all keeps every record; warning and error select by level, performance
// by category, the others by the subsystem of the same name.
CORVESSA_EXPORT bool selects(ConsoleLogFilter filter, const ConsoleLog& log);

}  // namespace corvessa
