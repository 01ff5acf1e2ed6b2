// The run's pictures, each with the window's dump beside it (TourOutput's folders): the window drawn as
// it is, or with a hybrid page drawn from its own snapshot in the place of the view that holds its web
// view, the page laid out at the window's width first.
//
// Thread safety: main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace platform::ui {
class View;
}
namespace platform::web {
class WebView;
}

namespace testsupport {

class RunWaits;
class WindowScreens;

// Writes the window as picture `name` with the page drawn in the place of the view holding its web view
// (`holder`; the page alone when there is none); the window's dump beside it, both where the waits'
// output keeps them. Fails the open step when the page gives no snapshot, "picture" when the picture cannot
// be written.
void pageShot(RunWaits& waits, const WindowScreens& screens, platform::web::WebView& view,
              const platform::ui::View* holder, const std::string& name);

// Writes the window as picture `name`, with its dump beside it. Fails "picture" when it cannot be written.
std::filesystem::path shot(RunWaits& waits, const WindowScreens& screens, const std::string& name);

// Writes what the window shows as picture `name`: with a hybrid page on screen (the topmost presented one,
// else the selected tab's) drawn from its snapshot as pageShot() draws it, else as shot().
std::filesystem::path screenShot(RunWaits& waits, const WindowScreens& screens, const std::string& name);

}  // namespace testsupport
