// The device's connection as the status card shows it: online or offline.
//
// Thread safety: a value type.
#pragma once

#include "Quintarel/Export.h"

#include <optional>
#include <string_view>

namespace quintarel {

enum class QuintarelStatus { online, offline };

// "online" or "offline".
QUINTAREL_EXPORT std::string_view rawValue(QuintarelStatus status);

// The status whose raw value is exactly `rawValue` (letter case included); nothing for any other text.
QUINTAREL_EXPORT std::optional<QuintarelStatus> quintarelStatusFromRawValue(std::string_view rawValue);

}  // namespace quintarel
