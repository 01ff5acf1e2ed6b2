#include "Platform/UI/Layer.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {

Layer::~Layer() = default;

void Layer::setFrame(Rect frame) {
    DISPATCH_ASSERT_MAIN_THREAD();
    frame_ = frame;
}

void Layer::setCornerRadius(double radius) {
    DISPATCH_ASSERT_MAIN_THREAD();
    cornerRadius_ = radius;
}

void Layer::setMasksToBounds(bool masks) {
    DISPATCH_ASSERT_MAIN_THREAD();
    masksToBounds_ = masks;
}

void Layer::setBorderWidth(double width) {
    DISPATCH_ASSERT_MAIN_THREAD();
    borderWidth_ = width;
}

void Layer::setBorderColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    borderColor_ = color;
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    backgroundColor_ = color;
}

void Layer::setOpacity(double opacity) {
    DISPATCH_ASSERT_MAIN_THREAD();
    opacity_ = opacity;
}

}  // namespace platform::ui
