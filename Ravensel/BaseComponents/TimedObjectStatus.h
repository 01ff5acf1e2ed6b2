// Where a timed record's span lies against now: over ("Past"), under way ("Current") or ahead ("Future").
//
// Thread safety: a value type.
#pragma once

#include "Ravensel/Export.h"

#include <optional>
#include <string_view>

namespace ravensel {

enum class TimedObjectStatus { past, present, future };

// "Past", "Current" or "Future".
RAVENSEL_EXPORT std::string_view rawValue(TimedObjectStatus status);
// The status whose raw value is exactly `text` (case-sensitive); nothing for any other text.
RAVENSEL_EXPORT std::optional<TimedObjectStatus> timedObjectStatus(std::string_view text);

}  // namespace ravensel
