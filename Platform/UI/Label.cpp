#include "Platform/UI/Label.h"

#include "Platform/UI/Internal/MainThread.h"

namespace platform::ui {

using internal::requireMainThread;

void Label::setText(std::optional<std::string> text) {
    requireMainThread();
    text_ = std::move(text);
}

void Label::setFont(Font font) {
    requireMainThread();
    font_ = font;
}

void Label::setTextColor(Color color) {
    requireMainThread();
    textColor_ = color;
}

}  // namespace platform::ui
