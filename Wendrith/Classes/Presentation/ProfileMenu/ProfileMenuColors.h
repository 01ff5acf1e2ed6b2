// The profile menu's fixed colours, read from their hexadecimal text with the design system's parser.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Wendrith/Export.h"

#include <string_view>

namespace wendrith {

// The opaque colour of "#" and six hexadecimal digits; `fallback` for any other text.
WENDRITH_EXPORT platform::ui::Color colorFromHexValue(std::string_view hex, platform::ui::Color fallback);

}  // namespace wendrith
