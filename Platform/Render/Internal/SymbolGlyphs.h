// The platform's symbols ("magnifyingglass", "chevron.right", "xmark.circle.fill", ...) drawn as glyphs
// of the icon font (IconFont.h): one table from symbol name to glyph. A "….circle.fill" symbol whose
// glyph has no filled circle of its own is the glyph cut out of a filled disc, as the platform draws it.
//
// Thread safety: a cairo context belongs to one render on the main thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Geometry.h"

#include <string_view>

typedef struct _cairo cairo_t;

namespace platform::render::internal {

// Draws the symbol `name` fitted into `rect` in `color`; false when the table has no glyph for it. The
// symbol "none" draws nothing and counts as drawn.
bool drawSymbol(cairo_t* cairo, std::string_view name, ui::Rect rect, const ui::Color& color);

}  // namespace platform::render::internal
