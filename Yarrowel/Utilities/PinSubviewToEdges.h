// Pins a subview to its superview's edges.
//
// Thread safety: main thread only.
#pragma once

#include "Yarrowel/Export.h"

namespace platform::ui {
class View;
}

namespace yarrowel {

// Turns the subview's autoresizing constraints off and activates, in one call, its top, leading, trailing
// and bottom equal to the view's. REQUIRES: `subview` is a subview of `view`.
YARROWEL_EXPORT void pinSubviewToEdges(platform::ui::View& view, platform::ui::View& subview);

}  // namespace yarrowel
