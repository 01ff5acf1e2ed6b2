#include "Platform/UI/NavigationBar.h"

#include "Platform/UI/Window.h"

namespace platform::ui {

void NavigationBar::didMoveToWindow() {
    auto window = this->window();
    auto container = superview();
    if (!window || !container) return;
    setFrame({{0, window->safeAreaInsets().top}, {container->bounds().size.width, height}});
}

}  // namespace platform::ui
