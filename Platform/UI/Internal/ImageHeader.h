// Reads the pixel size that an image file's header declares, for the formats whose header gives it
// in fixed places: PNG, JPEG, GIF and BMP.
//
// Thread safety: a pure function.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/UI/Geometry.h"

#include <optional>

namespace platform::ui::internal {

// The declared width and height; none for other formats and for headers cut short.
std::optional<Size> headerPixelSize(const foundation::Data& bytes);

}  // namespace platform::ui::internal
