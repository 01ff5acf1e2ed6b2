#include "Wendrith/Classes/ToastType.h"

namespace wendrith {

std::string rawValue(ToastType type) {
    switch (type) {
        case ToastType::success: return "success";
        case ToastType::error: return "error";
        case ToastType::info: return "info";
        case ToastType::warning: break;
    }
    return "warning";
}

std::optional<ToastType> toastTypeFromRawValue(std::string_view rawValue) {
    for (auto type : {ToastType::success, ToastType::error, ToastType::info, ToastType::warning}) {
        if (wendrith::rawValue(type) == rawValue) return type;
    }
    return std::nullopt;
}

}  // namespace wendrith
