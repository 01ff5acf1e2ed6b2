/*
 * Chooses colours and icon URLs for a theme and converts theme items to and from JSON. Colour and
 * the width-based icon lookups prefer entries of the requested theme and fall back to others,
 * while the SVG lookup requires an exact match. Since ties and fallbacks depend on list order, the
 * order of the decoded arrays affects the answers.
 */
#include "Hestrand/Classes/Models/ThemeItem.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>

namespace hestrand {

using platform::foundation::JSON;

namespace {

// Ascending puts the narrowest icon first and descending the widest; the front one is taken either
// way.
enum class WidthOrder { ascending, descending };

// The URL of the icon chosen by width among the icons of `theme` with a positive width, else among all
// icons (a missing width counting as 0). A stable sort keeps the earliest icon among equal widths.
std::optional<std::string> iconByWidth(const std::vector<IconInfo>& icons, std::string_view theme, WidthOrder order) {
    auto widthOf = [](const IconInfo& icon) { return icon.width.value_or(0); };
    auto pick = [&](std::vector<const IconInfo*> candidates) -> std::optional<std::string> {
        if (candidates.empty()) return std::nullopt;
        // Sorts pointers, so no icon is copied and the caller's list keeps its order. The
        // comparison must stay strict for equal widths to count as ties. Widths 60, 32 and 120
        // give 32 when ascending and 120 when descending.
        std::stable_sort(candidates.begin(), candidates.end(), [&](const IconInfo* a, const IconInfo* b) {
            return order == WidthOrder::ascending ? widthOf(*a) < widthOf(*b) : widthOf(*a) > widthOf(*b);
        });
        return candidates.front()->url;
    };
    std::vector<const IconInfo*> themed;
    for (const auto& icon : icons) {
        // Icons with a missing, zero or negative width are skipped here; otherwise one of them
        // would win every ascending pick.
        if (icon.theme == theme && icon.width && *icon.width > 0) themed.push_back(&icon);
    }
    // The fallback ignores both theme and the width rule. With one icon lacking a width and one 48
    // wide, ascending picks the first, counted as 0, and descending picks the second.
    if (!themed.empty()) return pick(std::move(themed));
    std::vector<const IconInfo*> all;
    for (const auto& icon : icons) all.push_back(&icon);
    return pick(std::move(all));
}

}  // namespace

std::optional<std::string> ThemeItem::color(std::string_view theme) const {
    if (!colors || colors->empty()) return std::nullopt;
    for (const auto& entry : *colors) {
        if (entry.theme == theme) return entry.color;
    }
    // No entry matches the theme, so the first listed colour stands in; the check at the top
    // guarantees there is one.
    return colors->front().color;
}

std::optional<std::string> ThemeItem::svgIconUrl(std::string_view theme) const {
    for (const auto& icon : icons) {
        // Theme and content type must both match exactly, and the first such icon in list order
        // wins.
        if (icon.theme == theme && icon.contentType == Constants::svgType) return icon.url;
    }
    return std::nullopt;
}

std::optional<std::string> ThemeItem::smallIconUrl(std::string_view theme) const {
    return iconByWidth(icons, theme, WidthOrder::ascending);
}

std::optional<std::string> ThemeItem::largeIconUrl(std::string_view theme) const {
    return iconByWidth(icons, theme, WidthOrder::descending);
}

void to_json(JSON& json, const ColorInfo& value) {
    json = JSON{{"color", value.color}, {"context", value.context}, {"theme", value.theme}};
}

void from_json(const JSON& json, ColorInfo& value) {
    value.color = json.at("color").get<std::string>();
    value.context = json.at("context").get<std::string>();
    value.theme = json.at("theme").get<std::string>();
}

void to_json(JSON& json, const IconInfo& value) {
    json = JSON{{"contentType", value.contentType}, {"theme", value.theme}, {"url", value.url}};
    platform::foundation::encodeOptional(json, "width", value.width);
}

void from_json(const JSON& json, IconInfo& value) {
    value.contentType = json.at("contentType").get<std::string>();
    value.theme = json.at("theme").get<std::string>();
    value.url = json.at("url").get<std::string>();
    const auto width = json.find("width");
    if (width == json.end() || width->is_null()) {
        // Clears any width the target already held, so decoding into a reused object does not keep
        // an old value.
        value.width.reset();
    } else if (width->is_number_integer()) {
        // The integer test comes first because get would convert a floating-point number silently,
        // turning 32.5 into 32.
        value.width = width->get<std::int64_t>();
    } else {
        throw JSON::type_error::create(302, "\"width\" must be an integer", &json);
    }
}

void to_json(JSON& json, const ThemeItem& value) {
    json = JSON{{"name", value.name}, {"icons", value.icons}};
    platform::foundation::encodeOptional(json, "colors", value.colors);
}

void from_json(const JSON& json, ThemeItem& value) {
    value.name = json.at("name").get<std::string>();
    // Colours may be missing or null, while the icons array is required even when it is empty.
    value.colors = platform::foundation::decodeOptional<std::vector<ColorInfo>>(json, "colors");
    value.icons = json.at("icons").get<std::vector<IconInfo>>();
}

void to_json(JSON& json, const ThemeResponse& value) { json = JSON{{"themeItems", value.themeItems}}; }

void from_json(const JSON& json, ThemeResponse& value) {
    // The items are read as one vector, so a single malformed item makes the whole response throw.
    value.themeItems = json.at("themeItems").get<std::vector<ThemeItem>>();
}

}  // namespace hestrand
