// The two ready-drawn icons of an action: `normal` (the picture on a disc of the action's colour, or the
// bare picture) and `inverted` (the picture recoloured into the accent colour on a white disc).
//
// Thread safety: a value; any thread.
#pragma once

#include "Platform/UI/Image.h"
#include "Yarrowel/Export.h"

namespace yarrowel {

struct YARROWEL_EXPORT ActionBarImage {
    platform::ui::Image normal;
    platform::ui::Image inverted;
};

}  // namespace yarrowel
