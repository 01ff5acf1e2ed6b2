// The design system's utility icons: small glyphs by number (DesignTokens.h lists the numbers that
// exist and their glyphs of the icon font), drawn in a tint at a size: the glyph in the tint on a
// transparent ground, filling the square, tagged with the icon's number.
//
// Thread safety: may be called from any thread.
#pragma once

#include "Outside/Marrowind/Color.h"
#include "Outside/Marrowind/Export.h"
#include "Outside/Marrowind/Image.h"

#include <optional>

namespace outside::marrowind {

// The largest side, in pixels, that a utility icon is drawn with; larger sizes are drawn at this side.
inline constexpr int kMaximumUtilityIconSide = 1024;

// The utility icon `number`, `size` pixels square (at most kMaximumUtilityIconSide), drawn in `color`
// (opaque black when absent). Nothing when the table has no icon of that number, when `size` is 0 or
// less, or when drawing fails.
OUTSIDE_MARROWIND_EXPORT std::optional<Image> qvdsIconUtility(int number, std::optional<Color> color, int size);

}  // namespace outside::marrowind
