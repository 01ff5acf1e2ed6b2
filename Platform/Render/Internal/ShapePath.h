// The outlines of declarative shapes and the shadow under drawn content, shared by the element painter's
// shapes, clip shapes and shadows.
//
// Thread safety: a cairo context belongs to one render on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Geometry.h"

#include <functional>

typedef struct _cairo cairo_t;

namespace platform::render::internal {

// Starts a new path with the outline of `shape` (a shape element; any other element: its rect) fitted to
// `rect`: a circle is the largest one centred in it, only the part its trim keeps.
void addShapePath(cairo_t* cairo, const declarative::Element& shape, ui::Rect rect);
// Runs `draw`, with a copy of what it draws in `color` (its alpha times the drawn coverage) under it,
// moved by `offset` and spread by `radius` (a few shifted copies; no true blur).
void drawShadowed(cairo_t* cairo, const ui::Color& color, double radius, ui::Point offset,
                  const std::function<void()>& draw);

}  // namespace platform::render::internal
