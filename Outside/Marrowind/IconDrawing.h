// What the design system's icon makers share: a square canvas drawn with cairo and encoded as PNG, and
// the glyphs of the icon font (Platform/Render/IconFont.h) they are drawn with. Internal to Marrowind.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Outside/Marrowind/Color.h"
#include "Platform/Foundation/Data.h"

#include <functional>
#include <optional>
#include <string_view>

typedef struct _cairo cairo_t;

namespace outside::marrowind {

// The PNG bytes of a transparent `side` x `side` canvas after `draw` painted on it (user units are
// pixels); nothing when the canvas cannot be made or `draw` answers false.
std::optional<platform::foundation::Data> drawnPNG(int side, const std::function<bool(cairo_t*)>& draw);

// Makes `color` the source of `cairo`.
void setSource(cairo_t* cairo, const Color& color);

// Paints the icon font's glyph `glyph` centred in `cairo`'s canvas of `side`, `inset` of the side left
// free on each edge, in the current source; false when the font has no such glyph.
bool paintGlyph(cairo_t* cairo, std::string_view glyph, int side, double inset);

}  // namespace outside::marrowind
