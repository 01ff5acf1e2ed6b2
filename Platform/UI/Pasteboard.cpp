/*
 * Guards one optional text with a mutex; readers get their own copy, made under the lock.
 */
#include "Platform/UI/Pasteboard.h"

#include <utility>

namespace platform::ui {

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void Pasteboard::setString(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

}  // namespace platform::ui
