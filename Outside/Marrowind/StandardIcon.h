// The design system's standard icons: the type's glyph of the icon font (DesignTokens.h) on a tile with
// rounded corners, tagged with the icon type it stands for.
//
// Thread safety: may be called from any thread.
#pragma once

#include "Outside/Marrowind/Color.h"
#include "Outside/Marrowind/Export.h"
#include "Outside/Marrowind/Image.h"

#include <optional>

namespace outside::marrowind {

// The largest side, in pixels, that a standard icon is drawn with; larger sizes are drawn at this side.
inline constexpr int kMaximumStandardIconSide = 1024;

// The standard icon of `type`, `size` pixels square (at most kMaximumStandardIconSide), as a PNG image:
// a tile of `backgroundColor` (the type's own colour when absent) with the glyph in `color` (white when
// absent). Nothing when `size` is 0 or less, or drawing fails.
OUTSIDE_MARROWIND_EXPORT std::optional<Image> qvdsIconStandard(int type, std::optional<Color> color,
                                                               std::optional<Color> backgroundColor, int size);

}  // namespace outside::marrowind
