// Bytes to bitmaps: decodes PNG, JPEG and the other formats the image library reads.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Image.h"

#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT ImageCodec {
public:
    ImageCodec() = delete;

    // A bitmap image of `bytes` at `scale` (pixels per point); none when the bytes are no image.
    static std::optional<Image> decode(const foundation::Data& bytes, double scale = 1);
};

}  // namespace platform::ui
