// Chained spring animations: each Animation record runs as one spring animation, and the next starts only
// after the previous one has completed and its completion block has run.
//
// Thread safety: main thread only.
#pragma once

#include "Yarrowel/Export.h"

#include <functional>
#include <vector>

namespace platform::ui {
class View;
}

namespace yarrowel {

struct YARROWEL_EXPORT Animation {
    std::function<void()> animationBlock;
    double duration = 0;
    std::function<void()> completionBlock;  // may be empty
    double dampingRatio = 1;
    double velocity = 1;
    double delay = 0;
};

// Runs `animations` one after another (no options); nothing for an empty list. The running sequence holds
// the view and the list until it has ended.
YARROWEL_EXPORT void animateSequence(platform::ui::View& view, std::vector<Animation> animations);

}  // namespace yarrowel
