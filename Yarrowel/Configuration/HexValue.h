// The action bar's hexadecimal colour parser: "#RRGGBB", "RRGGBB", "#RGB" or "RGB", counted in UTF-16
// units. The digits are read as a text scanner reads a hexadecimal number: leading white space skipped, an
// optional 0x prefix, reading up to the first character that is no hex digit (0 when none is).
//
// Thread safety: pure functions.
#pragma once

#include "Platform/UI/Color.h"
#include "Yarrowel/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace yarrowel {

// The six-unit form of `text`: one leading "#" dropped, then 6 units as they are or 3 units each doubled;
// nothing for an empty text or any other length. The units are not checked to be hex digits.
YARROWEL_EXPORT std::optional<std::string> sixDigitFromString(std::string_view text);
// The opaque colour of the six-unit form; nothing when there is no such form.
YARROWEL_EXPORT std::optional<platform::ui::Color> colorFromHexValue(std::string_view text);

}  // namespace yarrowel
