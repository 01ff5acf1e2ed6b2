// Pictures of screens for the test drivers. The layers here draw nothing: a renderer library installs
// the painter (Platform/Render does so when it is loaded), and the drivers' snapshot(path) writes what it
// paints. Without a painter a snapshot reports that no renderer is linked.
//
// Thread safety: the painter is installed and read under one lock; painting runs on the main thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UI/Export.h"

#include <filesystem>
#include <functional>

namespace platform::ui {
class Window;
}

namespace platform::ui::testing {

// PNG bytes of a window, or an error.
using ScreenPainter = std::function<foundation::Result<foundation::Data>(const Window&)>;

// Replaces the process's painter; an empty one removes it.
PLATFORM_UI_EXPORT void setScreenPainter(ScreenPainter painter);
PLATFORM_UI_EXPORT bool hasScreenPainter();

// Paints `window` and writes the PNG to `path` (its folder is made). Returns the error when there is no
// painter, painting fails or the file cannot be written; never throws.
PLATFORM_UI_EXPORT foundation::Result<void> writeScreenPicture(const Window& window, const std::filesystem::path& path);

}  // namespace platform::ui::testing
