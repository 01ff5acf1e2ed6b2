/*
 * Decides when a bar shows a large title, copies a tint from the shared appearance bar at
 * creation, and sets the frame on entering a window.
 */
#include "Platform/UI/NavigationBar.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"

namespace platform::ui {

NavigationBar& NavigationBar::appearance() { return Application::shared().navigationBarAppearance(); }

bool NavigationBar::showsLargeTitle(const NavigationItem& item) const {
    switch (item.largeTitleDisplayMode) {
        case LargeTitleDisplayMode::always: return true;
        case LargeTitleDisplayMode::never: return false;
        case LargeTitleDisplayMode::automatic: return prefersLargeTitles;
    }
    return prefersLargeTitles;
}

// A proxy without a tint of its own reads the system blue; only another colour counts as set.
void NavigationBar::didInit() {
    View::didInit();
    const auto& proxy = appearance();
    // The appearance bar is itself a NavigationBar and must not copy from itself.
    if (&proxy == this) return;
    const Color tint = proxy.tintColor();
    if (!(tint == Color::system(SystemColor::blue))) setTintColor(tint);
}

void NavigationBar::didMoveToWindow() {
    auto window = this->window();
    auto container = superview();
    if (!window || !container) return;
    // With a top inset of 47 and a container 390 wide, the bar starts at (0, 47) and is 390 wide.
    setFrame({{0, window->safeAreaInsets().top}, {container->bounds().size.width, height}});
}

}  // namespace platform::ui
