// What one toast shows: its message, its kind (which picks the box colour) and, optionally, the close
// button's image.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/UI/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace jorvale {

enum class ToastType : uint8_t { success, error, warning, info };

struct ToastConfiguration {
    // Shown in the toast and announced to assistive technology.
    std::string message;
    ToastType type = ToastType::info;
    // None: the close button keeps the image of the "Toast" layout.
    std::optional<platform::ui::Image> closeImage;
};

}  // namespace jorvale
