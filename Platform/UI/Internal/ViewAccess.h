// What the toolkit's own test support reads of a view beyond its public members.
//
// Thread safety: main thread only.
#pragma once

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace platform::ui::internal {

// The controller whose root view `view` is; null for other views.
ViewController* controllerOf(const View& view);

}  // namespace platform::ui::internal
