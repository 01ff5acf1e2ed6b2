/*
 * Splits a packed number into colour channels by shift and mask.
 */
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"

namespace tarvelle {

platform::ui::Color colorFromHex(std::uint32_t hex, double alpha) {
    // 0x0176D3 gives 1, 118 and 211, so about 0.004, 0.463 and 0.827.
    const auto channel = [hex](int shift) { return static_cast<double>((hex >> shift) & 0xFF) / 255.0; };
    return platform::ui::Color(channel(16), channel(8), channel(0), alpha, platform::ui::ColorSpace::sRGB);
}

}  // namespace tarvelle
