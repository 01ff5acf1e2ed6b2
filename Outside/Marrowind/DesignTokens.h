// The design system's token table: which utility icons exist (by number, with the icon font's glyph each
// is drawn with, Platform/Render/IconFont.h), the glyph and tile colour of each standard icon type, and
// which colour each text and background colour token gives. Only the tokens the screens ask for are
// in the table; a screen that needs another adds its row in DesignTokens.cpp. A token that is not in the
// table gives nothing, as the design system does for a token it lacks.
//
// Thread safety: immutable tables; any thread.
#pragma once

#include "Outside/Marrowind/Color.h"
#include "Outside/Marrowind/Export.h"

#include <optional>
#include <string_view>

namespace outside::marrowind {

// A utility icon of the table.
struct OUTSIDE_MARROWIND_EXPORT UtilityIconToken {
    int number = 0;
    std::string_view glyph;  // the icon font's glyph ("chevron_right", "content_copy", ...)

    bool operator==(const UtilityIconToken&) const = default;
};

// A standard icon type: a glyph on a tile of its colour.
struct OUTSIDE_MARROWIND_EXPORT StandardIconToken {
    int type = 0;
    std::string_view glyph;  // the icon font's glyph
    Color color;             // the tile's colour when the caller gives none

    bool operator==(const StandardIconToken&) const = default;
};

// A background colour token, as the design system's typed colour lookup takes it: `ColorBg{61}`.
enum class ColorBg : int {};

// The utility icon numbered `number`.
OUTSIDE_MARROWIND_EXPORT std::optional<UtilityIconToken> utilityIconToken(int number);

// The standard icon of `type`; a type the table lacks is drawn as a generic record (type 0).
OUTSIDE_MARROWIND_EXPORT StandardIconToken standardIconToken(int type);

// The text colour of token `token`.
OUTSIDE_MARROWIND_EXPORT std::optional<Color> qvdsColorText(int token);
// The background colour of token `token`.
OUTSIDE_MARROWIND_EXPORT std::optional<Color> qvdsBackgroundColor(int token);
// The background colour of `token`; the same table as qvdsBackgroundColor.
OUTSIDE_MARROWIND_EXPORT std::optional<Color> qvdsColor(ColorBg token);

}  // namespace outside::marrowind
