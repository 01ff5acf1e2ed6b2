// The kind of a shell toast, which chooses its colours. Not the common UI kit's toast type.
//
// Thread safety: values.
#pragma once

#include "Wendrith/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace wendrith {

enum class ToastType { success, error, info, warning };

// "success", "error", "info" or "warning".
WENDRITH_EXPORT std::string rawValue(ToastType type);
// The type whose raw value is exactly `rawValue` (case-sensitive, no trimming); nothing otherwise.
WENDRITH_EXPORT std::optional<ToastType> toastTypeFromRawValue(std::string_view rawValue);

}  // namespace wendrith
