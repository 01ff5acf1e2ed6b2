// The screen dump of a window: one indented text that a person reads as the screen. One line per node,
// two spaces per level. A view prints its class, [identifier], the text of a label or button in quotes,
// "@x,y wxh" when its frame is set and does not just fill its superview, "hidden", "alpha 0.5" and its
// background as "bg #RRGGBB". A controller's root view prints as a heading: the controller's class and
// title ("NavigationController > top: ListController \"Cases\"" for a navigation controller, whose top's
// view then prints as a view); a navigation bar lists its top's bar button items ("right: BarButtonItem
// [save] \"Save\" done disabled tint #FF3B30"); presented controllers follow their presenter under
// "presents:".
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace platform::ui::testing {

// Lets a layer above print a view its own way (a hosting view prints its tree in place): returns true
// after appending the view's lines (indented by `level`, two spaces each), false to leave it to the dump.
using DumpExtension = std::function<bool(const View& view, size_t level, std::vector<std::string>& lines)>;

PLATFORM_UI_EXPORT std::string dump(const Window& window, const DumpExtension& extension = {});

// The attributes of one view line after its class name ("[title] \"Title\" @0,47 390x44 bg #FFFFFF"),
// for extensions that print views in the same form.
PLATFORM_UI_EXPORT std::string viewAttributes(const View& view);

}  // namespace platform::ui::testing
