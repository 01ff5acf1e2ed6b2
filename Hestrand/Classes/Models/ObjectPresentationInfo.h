// The answer of the object metadata service for one id or object API name: the presentation of its
// object type and, for a list-view id, of the object type the list view shows.
//
// JSON: "typePresentationInfo" required; "instancePresentationInfo" optional (left out when absent,
// missing or null reads as absent).
//
// Thread safety: a value type.
#pragma once

#include "Hestrand/Classes/Models/KObject.h"
#include "Hestrand/Classes/Models/PresentationInfo.h"
#include "Hestrand/Classes/Models/ThemeItem.h"
#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string_view>

namespace hestrand {

struct HESTRAND_EXPORT ObjectPresentationInfo {
    ObjectPresentationInfo() = default;
    // The type presentation is always built; the instance presentation only when both the instance
    // theme item and the instance description are given.
    ObjectPresentationInfo(const std::optional<ThemeItem>& typeTheme, const KObject& typeKObject,
                           std::string_view theme, const std::optional<ThemeItem>& instanceTheme,
                           const std::optional<KObject>& instanceKObject);

    PresentationInfo typePresentationInfo;
    std::optional<PresentationInfo> instancePresentationInfo;

    bool operator==(const ObjectPresentationInfo&) const = default;
};

HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const ObjectPresentationInfo& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, ObjectPresentationInfo& value);

}  // namespace hestrand
