// The kinds of swipe action on a record row, with their raw texts (the case names) and URL schemes.
//
// Thread safety: values and pure functions.
#pragma once

#include "Ravensel/Export.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ravensel {

enum class ActionType : std::uint8_t { call, email, map, vwcActions };

// "call", "email", "map", "vwcActions".
RAVENSEL_EXPORT std::string_view rawValue(ActionType type);
// The type whose raw text is `text` (exact case), or nothing.
RAVENSEL_EXPORT std::optional<ActionType> actionTypeFromRawValue(std::string_view text);
// "tel", "mailto", "maps"; nothing for vwcActions.
RAVENSEL_EXPORT std::optional<std::string_view> urlScheme(ActionType type);

}  // namespace ravensel
