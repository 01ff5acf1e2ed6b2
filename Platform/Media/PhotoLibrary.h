// The device's photo library: the image files of the folder "PhotoLibrary" under the application-data
// root (PNG, JPEG, GIF, BMP, TIFF and WebP files by their name's extension, in any case).
//
// Thread safety: every function may be called from any thread; the folder is read at each call.
#pragma once

#include "Platform/Media/Export.h"
#include "Platform/UI/Image.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace platform::media {

class PLATFORM_MEDIA_EXPORT PhotoLibrary {
public:
    PhotoLibrary() = delete;

    // The library's folder (not created here).
    static std::filesystem::path folder();
    // The pictures, sorted by file name; empty when the folder is missing.
    static std::vector<std::filesystem::path> pictures();
    // The picture in `file` decoded (orientation from its EXIF tag); none when it is no image.
    static std::optional<ui::Image> image(const std::filesystem::path& file);
};

}  // namespace platform::media
