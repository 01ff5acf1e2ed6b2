// The device's camera. There is none unless one is attached (by tests or the host's settings); an
// attached camera "shoots" the picture in a given image file.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Platform/Media/Export.h"
#include "Platform/UI/Image.h"

#include <filesystem>
#include <optional>

namespace platform::media {

class PLATFORM_MEDIA_EXPORT Camera {
public:
    Camera() = delete;

    // Attaches a camera whose shots are the picture in `picture`, in place of any attached before.
    static void attach(std::filesystem::path picture);
    static void detach();
    static bool isAvailable();
    // The attached camera's picture, decoded; none without a camera or when its file is no image.
    static std::optional<ui::Image> shoot();
};

}  // namespace platform::media
