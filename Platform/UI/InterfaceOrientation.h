// The interface orientations a controller supports, as a bit mask.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>

namespace platform::ui {

enum class InterfaceOrientationMask : uint32_t {
    portrait = 2,
    portraitUpsideDown = 4,
    landscapeRight = 8,
    landscapeLeft = 16,
    allButUpsideDown = 26,
    all = 30
};

}  // namespace platform::ui
