/*
 * Combines a type's presentation with an optional second one for the instance, and converts the
 * pair to and from JSON through the PresentationInfo overloads.
 */
#include "Hestrand/Classes/Models/ObjectPresentationInfo.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::JSON;

ObjectPresentationInfo::ObjectPresentationInfo(const std::optional<ThemeItem>& typeTheme, const KObject& typeKObject,
                                               std::string_view theme, const std::optional<ThemeItem>& instanceTheme,
                                               const std::optional<KObject>& instanceKObject)
    : typePresentationInfo(typeTheme, typeKObject, theme) {
    // The type part accepts a missing theme item, but this part does not: a description without a
    // theme item leaves the instance presentation absent rather than giving one without colour and
    // icons.
    if (instanceTheme && instanceKObject) instancePresentationInfo.emplace(instanceTheme, *instanceKObject, theme);
}

void to_json(JSON& json, const ObjectPresentationInfo& value) {
    json = JSON{{"typePresentationInfo", value.typePresentationInfo}};
    platform::foundation::encodeOptional(json, "instancePresentationInfo", value.instancePresentationInfo);
}

void from_json(const JSON& json, ObjectPresentationInfo& value) {
    value.typePresentationInfo = json.at("typePresentationInfo").get<PresentationInfo>();
    value.instancePresentationInfo =
        platform::foundation::decodeOptional<PresentationInfo>(json, "instancePresentationInfo");
}

}  // namespace hestrand
