// What the design system's icon makers share: colour channels as bytes and the PNG bytes of a drawn
// icon. Internal to Marrowind.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/Foundation/Data.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <optional>

namespace outside::marrowind {

// A colour component from 0 to 1 (clamped) as a byte from 0 to 255.
std::uint8_t channelByte(double component);

// `pixbuf` encoded as PNG; nothing when encoding fails. Takes over `pixbuf` (null gives nothing).
std::optional<platform::foundation::Data> takeAsPNG(GdkPixbuf* pixbuf);

}  // namespace outside::marrowind
