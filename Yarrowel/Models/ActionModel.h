// One action of a record, as the host builds it and the bar, its entries, icons and sheet show it: what to
// show (label, icon, colour) and what to hand back when it is picked (names and target). An immutable
// value; records are equal when all eleven fields are.
//
// JSON: the keys are the field names, written in field order into an OrderedJSON (a JSON object sorts
// them); optional fields are left out when absent and read as absent when missing or null; "imageData" is
// strict padded Base64; "iconWidth" and "iconHeight" take integers (a whole number written as 3.0 too);
// other keys are ignored. A decoding failure throws the JSON library's
// out_of_range (a required key is missing) or type_error (a value of the wrong type).
//
// Thread safety: a value; any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Image.h"
#include "Yarrowel/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yarrowel {

class YARROWEL_EXPORT ActionModel {
public:
    // Every field as given, except an absent label, which is stored as the empty text.
    ActionModel(std::optional<platform::foundation::URL> iconUrl, std::string apiName, std::optional<std::string> label,
                std::optional<std::string> primaryColor, std::optional<platform::foundation::Data> imageData,
                std::string actionListContext, std::optional<std::string> targetObject, std::string devNameOrId,
                std::optional<std::string> targetId, std::optional<int64_t> iconWidth,
                std::optional<int64_t> iconHeight);

    const std::optional<platform::foundation::URL>& iconUrl() const { return iconUrl_; }
    const std::string& apiName() const { return apiName_; }
    const std::string& label() const { return label_; }
    const std::optional<std::string>& primaryColor() const { return primaryColor_; }
    const std::optional<platform::foundation::Data>& imageData() const { return imageData_; }
    const std::string& actionListContext() const { return actionListContext_; }
    const std::optional<std::string>& targetObject() const { return targetObject_; }
    const std::string& devNameOrId() const { return devNameOrId_; }
    const std::optional<std::string>& targetId() const { return targetId_; }
    std::optional<int64_t> iconWidth() const { return iconWidth_; }
    std::optional<int64_t> iconHeight() const { return iconHeight_; }

    // The record's own icon tinted with its colour at the main screen's scale; none without image data, a
    // colour, a colour the hex parser takes, or data that decodes.
    std::optional<platform::ui::Image> coloredImage() const;

    bool operator==(const ActionModel&) const = default;

private:
    std::optional<platform::foundation::URL> iconUrl_;
    std::string apiName_, label_;
    std::optional<std::string> primaryColor_;
    std::optional<platform::foundation::Data> imageData_;
    std::string actionListContext_;
    std::optional<std::string> targetObject_;
    std::string devNameOrId_;
    std::optional<std::string> targetId_;
    std::optional<int64_t> iconWidth_, iconHeight_;
};

YARROWEL_EXPORT void to_json(platform::foundation::JSON& json, const ActionModel& action);
// The same members in the fields' order (the order of the constructor's parameters).
YARROWEL_EXPORT void to_json(platform::foundation::OrderedJSON& json, const ActionModel& action);
YARROWEL_EXPORT ActionModel actionModelFromJSON(const platform::foundation::JSON& json);

// A list of actions for JSON transport: {"actions": [...]}, "actions" required; the first element that
// fails to decode fails the list.
struct YARROWEL_EXPORT ActionsModel {
    std::vector<ActionModel> actions;
};

YARROWEL_EXPORT void to_json(platform::foundation::JSON& json, const ActionsModel& list);
YARROWEL_EXPORT void to_json(platform::foundation::OrderedJSON& json, const ActionsModel& list);
YARROWEL_EXPORT ActionsModel actionsModelFromJSON(const platform::foundation::JSON& json);

}  // namespace yarrowel
