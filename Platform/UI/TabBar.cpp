/*
 * Sizes the bar from its superview and the window's bottom inset, again on each window change.
 */
#include "Platform/UI/TabBar.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Window.h"

namespace platform::ui {

void TabBar::placeInSuperview() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto container = superview();
    if (!container) return;
    auto window = this->window();
    const double inset = window ? window->safeAreaInsets().bottom : 0;
    const Size size = container->bounds().size;
    // In a container 800 high with an inset of 34, the bar starts at 717 and is 83 high.
    setFrame({{0, size.height - height - inset}, {size.width, height + inset}});
}

void TabBar::didMoveToWindow() { placeInSuperview(); }

}  // namespace platform::ui
