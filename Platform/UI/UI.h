// The headless UI toolkit's screen types, declared for code that only holds them.
//
// `ViewController` is one screen and `View` one element of a screen. Both belong to the main thread:
// they are made, used and released there. Code that passes them on without drawing (destination
// controllers, representations) needs only these declarations.
#pragma once

namespace platform::ui {

class View;
class ViewController;

}  // namespace platform::ui
