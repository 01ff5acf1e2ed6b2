// The visual properties behind a view, kept as data: nothing is drawn. A view's frame, background and
// opacity live in its layer (one storage, as on the platform), so code may set them on either.
//
// Animations added to a layer are recorded, never run: a finite one leaves the layer when the dispatch
// clock passes its end (duration x repeats, doubled when it autoreverses); a repeating one stays until it
// is removed. Removing a layer's animations also interrupts the view animations recorded on its view
// (their completions run with finished = false on the next main-queue turn).
//
// Ownership: a layer owns its sublayers; a sublayer refers to its superlayer weakly.
//
// Thread safety: main thread only, like the view that owns it.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/LayerAnimation.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    // The shadow under the layer's content; drawn only when a colour is set and the opacity is above 0.
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    // The layer whose filled area (for a shape layer: its path) is the part of this layer that shows;
    // none = all of it. Setting one replaces the previous mask.
    std::shared_ptr<Layer> mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    // Adds `layer` on top of the others (moving it from its old superlayer).
    void addSublayer(std::shared_ptr<Layer> layer);
    void removeFromSuperlayer();

    // Attaches `animation`; one added under a key already in use replaces the one there.
    void addAnimation(BasicAnimation animation, std::optional<std::string> key = {});
    // The attached animations, oldest first.
    std::vector<BasicAnimation> animations() const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

private:
    struct Attached {
        uint64_t id;
        std::optional<std::string> key;
        BasicAnimation animation;
    };
    void removeAttached(uint64_t id);

    Rect frame_;
    double cornerRadius_ = 0, borderWidth_ = 0, opacity_ = 1;
    bool masksToBounds_ = false;
    std::optional<Color> borderColor_, backgroundColor_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::optional<Color> shadowColor_;
    double shadowOpacity_ = 0, shadowRadius_ = 3;
    Size shadowOffset_{0, -3};
    std::shared_ptr<Layer> mask_;
    std::vector<Attached> attached_;
    uint64_t nextAnimationId_ = 1;
};

}  // namespace platform::ui
