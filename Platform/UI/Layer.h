// The visual properties behind a view, kept as data: nothing is drawn. A view's frame, background and
// opacity live in its layer (one storage, as on the platform), so code may set them on either.
//
// Thread safety: main thread only, like the view that owns it.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <memory>
#include <optional>

namespace platform::ui {

class PLATFORM_UI_EXPORT Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame);
    // The frame's size at the origin.
    Rect bounds() const { return {{}, frame_.size}; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

private:
    Rect frame_;
    double cornerRadius_ = 0, borderWidth_ = 0, opacity_ = 1;
    bool masksToBounds_ = false;
    std::optional<Color> borderColor_, backgroundColor_;
};

}  // namespace platform::ui
