/*
 * Keeps a label's plain and attributed text in step: each text setter writes both fields.
 */
#include "Platform/UI/Label.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {


void Label::setText(std::optional<std::string> text) {
    DISPATCH_ASSERT_MAIN_THREAD();
    text_ = std::move(text);
    attributedText_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Copies the string before the move below empties `text`; passing nullopt clears both fields.
    text_ = text ? std::optional(text->string()) : std::nullopt;
    attributedText_ = std::move(text);
}

void Label::setFont(Font font) {
    DISPATCH_ASSERT_MAIN_THREAD();
    font_ = font;
}

void Label::setTextColor(Color color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    textColor_ = color;
}

}  // namespace platform::ui
