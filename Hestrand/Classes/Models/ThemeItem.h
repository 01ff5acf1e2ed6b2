// The themes of one object type as the platform's theme list gives them: colours and icons, each tagged
// with the theme name it belongs to, plus the rules that choose one colour and three icon URLs for a
// theme name. All comparisons are exact and case-sensitive; list order is the order of the arrays.
//
// JSON: "name" and "icons" required (icons may be empty); "colors" optional (missing or null gives none,
// none is left out). A colour needs "color", "context", "theme"; an icon needs "contentType", "theme",
// "url" and may have an integer "width". Unknown keys are ignored; anything else fails the document.
//
// Thread safety: value types.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hestrand {

struct HESTRAND_EXPORT ColorInfo {
    std::string color;
    std::string context;
    std::string theme;

    bool operator==(const ColorInfo&) const = default;
};

struct HESTRAND_EXPORT IconInfo {
    std::string contentType;
    std::string theme;
    std::string url;
    std::optional<std::int64_t> width;

    bool operator==(const IconInfo&) const = default;
};

struct HESTRAND_EXPORT ThemeItem {
    struct Constants {
        static constexpr std::string_view svgType = "image/svg+xml";
    };

    std::string name;
    std::optional<std::vector<ColorInfo>> colors;
    std::vector<IconInfo> icons;

    bool operator==(const ThemeItem&) const = default;

    // The colour of the first entry of `theme`; else the first entry's colour whatever its theme; none
    // when there are no colours.
    std::optional<std::string> color(std::string_view theme) const;
    // The URL of the first icon of `theme` whose type is "image/svg+xml"; none otherwise (no fallback).
    std::optional<std::string> svgIconUrl(std::string_view theme) const;
    // The narrowest icon of `theme` with a positive width (earliest among equals). Without one: the
    // narrowest icon of all, a missing width counting as 0. None when there are no icons.
    std::optional<std::string> smallIconUrl(std::string_view theme) const;
    // As smallIconUrl, choosing the widest.
    std::optional<std::string> largeIconUrl(std::string_view theme) const;
};

// The answer of the theme list download.
struct HESTRAND_EXPORT ThemeResponse {
    std::vector<ThemeItem> themeItems;
};

HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const ColorInfo& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, ColorInfo& value);
HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const IconInfo& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, IconInfo& value);
HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const ThemeItem& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, ThemeItem& value);
HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const ThemeResponse& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, ThemeResponse& value);

}  // namespace hestrand
