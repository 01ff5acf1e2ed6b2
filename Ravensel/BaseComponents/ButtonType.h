// The four looks of a layout button, by the raw text of the node's "style" property, each with its text and
// icon colour, its background and its 1-point border:
//   neutralButton          brandAccessible1 on white, border paletteNeutral80
//   brandButton            white on brandAccessible1, clear border
//   outlineBrandButton     brandAccessible1 on white, border brandAccessible1
//   textDestructiveButton  paletteRed40 on white, border paletteNeutral80
//
// Thread safety: values and pure functions.
#pragma once

#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ravensel {

enum class ButtonType : std::uint8_t { neutralButton, brandButton, outlineBrandButton, textDestructiveButton };

// The case name: "neutralButton", "brandButton", "outlineBrandButton", "textDestructiveButton".
RAVENSEL_EXPORT std::string_view rawValue(ButtonType type);
// The type whose raw text is `text` (exact case), or nothing.
RAVENSEL_EXPORT std::optional<ButtonType> buttonTypeFromRawValue(std::string_view text);

RAVENSEL_EXPORT const platform::ui::Color& foregroundColor(ButtonType type);
RAVENSEL_EXPORT const platform::ui::Color& backgroundColor(ButtonType type);
RAVENSEL_EXPORT const platform::ui::Color& borderColor(ButtonType type);

}  // namespace ravensel
