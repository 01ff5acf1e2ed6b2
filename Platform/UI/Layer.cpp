#include "Platform/UI/Layer.h"

#include "Platform/UI/Internal/MainThread.h"

namespace platform::ui {

Layer::~Layer() = default;

void Layer::setFrame(Rect frame) {
    internal::requireMainThread();
    frame_ = frame;
}

void Layer::setCornerRadius(double radius) {
    internal::requireMainThread();
    cornerRadius_ = radius;
}

void Layer::setMasksToBounds(bool masks) {
    internal::requireMainThread();
    masksToBounds_ = masks;
}

void Layer::setBorderWidth(double width) {
    internal::requireMainThread();
    borderWidth_ = width;
}

void Layer::setBorderColor(std::optional<Color> color) {
    internal::requireMainThread();
    borderColor_ = color;
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    internal::requireMainThread();
    backgroundColor_ = color;
}

void Layer::setOpacity(double opacity) {
    internal::requireMainThread();
    opacity_ = opacity;
}

}  // namespace platform::ui
