// The colour class's hexadecimal constructor that the design system adds for its users: "#" followed by
// exactly six hexadecimal digits (red, green, blue; either letter case) gives that opaque colour. Any
// other text gives nothing, and the caller keeps its own default.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Outside/Marrowind/Color.h"
#include "Outside/Marrowind/Export.h"

#include <optional>
#include <string_view>

namespace outside::marrowind {

OUTSIDE_MARROWIND_EXPORT std::optional<Color> colorFromHexValue(std::string_view hex);

}  // namespace outside::marrowind
