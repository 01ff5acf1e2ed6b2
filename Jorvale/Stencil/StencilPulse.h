// The stencils' pulse: alpha from 0.01 to 0.1 and back, one second each way, until the view's layer
// animations are removed.
//
// Thread safety: main thread only.
#pragma once

#include <memory>

namespace platform::ui {
class View;
}

namespace jorvale {

// Sets the view's alpha to 0.01, then starts a repeating, reversing view animation (1 s, no delay, user
// interaction allowed: options 26) to alpha 0.1. The animation holds the view weakly.
void startStencilPulse(const std::shared_ptr<platform::ui::View>& stencil);

}  // namespace jorvale
