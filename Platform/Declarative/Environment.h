// Values handed down a declarative tree. The host starts from its own environment; modifiers change values
// for a subtree (`.disabled(true)` clears isEnabled). Bodies read it through BuildContext::environment().
//
// Thread safety: a value; read on the main thread.
#pragma once

#include "Platform/UI/Geometry.h"

#include <functional>
#include <memory>

namespace platform::foundation {
class Bundle;
}

namespace platform::ui {
class ImageLoader;
}

namespace platform::declarative {

struct Environment {
    // The second place where texts are looked up (the main bundle is first).
    std::shared_ptr<const foundation::Bundle> bundle;
    ui::Size viewport;
    ui::EdgeInsets safeAreaInsets;
    // False under `.disabled(true)`.
    bool isEnabled = true;
    // Closes the screen: inside a pushed screen of a navigation stack it pops that screen (and any above
    // it) in the next render; elsewhere in a presentation's content it closes that presentation in the next
    // render (its flag set false, a sheet's onDismiss run once); nothing at a plain root. Safe to call after
    // the screen has gone.
    std::function<void()> dismiss = [] {};
    // Loads remote images; null: ui::ImageLoader::shared().
    std::shared_ptr<ui::ImageLoader> imageLoader;
};

}  // namespace platform::declarative
