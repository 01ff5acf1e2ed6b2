/*
 * Merges an object description with the colour and icons a theme item picks for one theme, and
 * converts the result to and from JSON. The description supplies the names and flags, and the
 * theme item answers each visual value separately, so some may be present while others are not.
 */
#include "Hestrand/Classes/Models/PresentationInfo.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::JSON;

PresentationInfo::PresentationInfo(const std::optional<ThemeItem>& themeItem, const KObject& kobject,
                                   std::string_view theme)
    : apiName(kobject.name), label(kobject.label), labelPlural(kobject.labelPlural), createable(kobject.createable) {
    // Without a theme item the names and the createable flag are already set, and the four visual
    // values stay empty.
    if (!themeItem) return;
    color = themeItem->color(theme);
    // This lookup has no fallback to another theme, unlike the colour and the two icon lookups by
    // width. An item with only another theme's SVG icon therefore leaves svgIconUrl absent.
    svgIconUrl = themeItem->svgIconUrl(theme);
    smallIconUrl = themeItem->smallIconUrl(theme);
    largeIconUrl = themeItem->largeIconUrl(theme);
}

void to_json(JSON& json, const PresentationInfo& value) {
    using platform::foundation::encodeOptional;
    json = JSON::object();
    json["apiName"] = value.apiName;
    encodeOptional(json, "color", value.color);
    encodeOptional(json, "svgIconUrl", value.svgIconUrl);
    encodeOptional(json, "smallIconUrl", value.smallIconUrl);
    encodeOptional(json, "largeIconUrl", value.largeIconUrl);
    // The building constructor always sets both labels, but decoded data may lack them, so they
    // are encoded as optional.
    encodeOptional(json, "label", value.label);
    encodeOptional(json, "labelPlural", value.labelPlural);
    json["createable"] = value.createable;
}

void from_json(const JSON& json, PresentationInfo& value) {
    using platform::foundation::decodeOptional;
    value.apiName = json.at("apiName").get<std::string>();
    value.color = decodeOptional<std::string>(json, "color");
    value.svgIconUrl = decodeOptional<std::string>(json, "svgIconUrl");
    value.smallIconUrl = decodeOptional<std::string>(json, "smallIconUrl");
    value.largeIconUrl = decodeOptional<std::string>(json, "largeIconUrl");
    value.label = decodeOptional<std::string>(json, "label");
    value.labelPlural = decodeOptional<std::string>(json, "labelPlural");
    value.createable = json.at("createable").get<bool>();
}

}  // namespace hestrand
