// A toast the page asks native code to show: a title, a message, optional linked message parts, a
// variant ("info", "success", "warning", "error") and a display mode kept as the page's text.
//
// Coded as {"title", "message", "messageData" (a list of {"url"?, "label"}), "variant", "mode"};
// "messageData" and each part's "url" are written only when present and read as absent when missing or
// null. The texts are the page's data: shown or logged, never put into markup or script.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace corvessa {

enum class ToastVariant { info, success, warning, error };

// "info", "success", "warning", "error".
CORVESSA_EXPORT std::string rawValue(ToastVariant variant);

struct CORVESSA_EXPORT ToastMessageData {
    std::optional<std::string> url;
    std::string label;

    bool operator==(const ToastMessageData&) const = default;
};

struct CORVESSA_EXPORT ToastModel {
    std::string title;
    std::string message;
    std::optional<std::vector<ToastMessageData>> messageData;
    ToastVariant variant = ToastVariant::info;
    std::string mode;

    bool operator==(const ToastModel&) const = default;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ToastMessageData& data);
// Throws nlohmann::json::exception when "label" is missing or a member is of another kind.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ToastMessageData& data);
CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ToastModel& toast);
// Throws nlohmann::json::exception for a missing title, message, variant or mode, an unknown variant or
// a member of another kind.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ToastModel& toast);

}  // namespace corvessa
