// How to present one object type: API name, labels, whether records can be created, and the colour and
// icon URLs that the theme item chooses for the configured theme. Building one never fails.
//
// JSON under the field names; "apiName" and "createable" required, the optional fields left out when
// absent and read as absent when missing or null.
//
// Thread safety: a value type.
#pragma once

#include "Hestrand/Classes/Models/KObject.h"
#include "Hestrand/Classes/Models/ThemeItem.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace hestrand {

struct HESTRAND_EXPORT PresentationInfo {
    PresentationInfo() = default;
    // Labels and createable from `kobject`; colour and icon URLs from `themeItem` for `theme`, all four
    // absent without a theme item.
    PresentationInfo(const std::optional<ThemeItem>& themeItem, const KObject& kobject, std::string_view theme);

    std::string apiName;
    std::optional<std::string> color;
    std::optional<std::string> svgIconUrl;
    std::optional<std::string> smallIconUrl;
    std::optional<std::string> largeIconUrl;
    std::optional<std::string> label;
    std::optional<std::string> labelPlural;
    bool createable = false;

    bool operator==(const PresentationInfo&) const = default;
};

HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const PresentationInfo& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, PresentationInfo& value);

}  // namespace hestrand
