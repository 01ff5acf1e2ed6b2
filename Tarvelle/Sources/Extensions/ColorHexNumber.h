// The host's colour from a number: the low 24 bits are 0xRRGGBB, each byte divided by 255, in sRGB, with
// the given opacity. (The customization core's ravensel::colorFromHex reads a text instead.)
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Tarvelle/Export.h"

#include <cstdint>

namespace tarvelle {

TARVELLE_EXPORT platform::ui::Color colorFromHex(std::uint32_t hex, double alpha);

}  // namespace tarvelle
