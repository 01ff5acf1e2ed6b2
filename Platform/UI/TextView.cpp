/*
 * Keeps the text view being edited in one shared weak slot and applies typing to that view alone.
 * Gaining focus makes the previous holder resign, then fills the slot, then tells the delegate.
 * insertText checks the slot first and does nothing for another view.
 */
#include "Platform/UI/TextView.h"

#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>

namespace platform::ui {

namespace {

// The text view that edits now; main thread only.
std::weak_ptr<TextView>& firstResponder() {
    static std::weak_ptr<TextView> responder;
    return responder;
}

}  // namespace

void TextViewDelegate::textViewDidBeginEditing(TextView&) {}
void TextViewDelegate::textViewDidChange(TextView&) {}
void TextViewDelegate::textViewDidEndEditing(TextView&) {}

void TextView::setText(std::string text) {
    DISPATCH_ASSERT_MAIN_THREAD();
    text_ = std::move(text);
    selectedRange = {text_.size(), 0};
}

bool TextView::becomeFirstResponder() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (isFirstResponder()) return true;
    if (!isEditable) return false;
    if (auto previous = firstResponder().lock()) previous->resignFirstResponder();
    firstResponder() = std::static_pointer_cast<TextView>(shared_from_this());
    if (auto told = textDelegate.lock()) told->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!isFirstResponder()) return false;
    // Emptied before the delegate hears of it, so isFirstResponder() is already false inside
    // textViewDidEndEditing.
    firstResponder().reset();
    if (auto told = textDelegate.lock()) told->textViewDidEndEditing(*this);
    return true;
}

bool TextView::isFirstResponder() const { return firstResponder().lock().get() == this; }

void TextView::insertText(std::string_view typed) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!isFirstResponder()) return;
    // selectedRange is public and may lie past the end, so both parts are clamped, start first to
    // keep the subtraction from wrapping. In "hello", {1, 3} with "a" typed gives "hao" and {2,
    // 0}; {9, 2} appends.
    const size_t start = std::min(selectedRange.first, text_.size());
    const size_t length = std::min(selectedRange.second, text_.size() - start);
    text_.replace(start, length, typed);
    selectedRange = {start + typed.size(), 0};
    if (auto told = textDelegate.lock()) told->textViewDidChange(*this);
}

}  // namespace platform::ui
