// Encodes a drawn cairo image as PNG with libpng at its fastest compression: pictures of screens are
// mostly flat colour, so they stay small, and encoding stays a small part of a picture's cost. No time
// stamp or other varying chunk is written, so the same pixels give the same bytes.
//
// Thread safety: any thread; the surface belongs to the caller.
#pragma once

#include "Platform/Foundation/Data.h"

#include <optional>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render::internal {

// The PNG bytes of an ARGB32 image surface (straight RGBA, 8 bits a channel); none when encoding fails.
std::optional<foundation::Data> encodePNG(cairo_surface_t* surface);

}  // namespace platform::render::internal
