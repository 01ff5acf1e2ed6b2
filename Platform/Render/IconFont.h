// The icon font: the glyphs of Debian's Material icon font (fonts-material-design-icons-iconfont), by the
// font's own glyph names ("chevron_right", "cloud_download", ...), painted with cairo. The renderer draws
// the platform's symbols with it; the design system (Outside/Marrowind) and the artwork generator draw
// their icons with it.
//
// Thread safety: the font is loaded once, on first use, by whichever thread comes first; any thread may
// paint, each on its own cairo context.
#pragma once

#include "Platform/Render/Export.h"

#include <optional>
#include <string_view>

typedef struct _cairo cairo_t;

namespace platform::render {

class PLATFORM_RENDER_EXPORT IconFont {
public:
    IconFont() = delete;

    // The code point of the glyph called `name`; nothing for a name this table lacks.
    static std::optional<char32_t> codePoint(std::string_view name);

    // Paints the glyph `name` into the square of `side` at (`x`, `y`) in `cairo`'s user space, in the
    // context's current source (so its colour is the caller's). False, with nothing painted, when the
    // name is not in the table, the font could not be loaded or lacks the glyph, or `side` is not above 0.
    static bool paint(cairo_t* cairo, std::string_view name, double x, double y, double side);
};

}  // namespace platform::render
