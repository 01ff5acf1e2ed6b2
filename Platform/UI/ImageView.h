// A view that shows an image (a descriptor or a bitmap; nothing is drawn).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/View.h"

#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT ImageView : public View {
public:
    explicit ImageView(std::optional<Image> image = {});

    std::optional<Image> image() const { return image_; }
    void setImage(std::optional<Image> image);

private:
    std::optional<Image> image_;
};

}  // namespace platform::ui
