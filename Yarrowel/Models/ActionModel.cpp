/*
 * Turns actions and lists of them into JSON and back. Both JSON types are written by the same
 * templates, so their members cannot drift apart. Reading goes through small helpers that check
 * one member at a time and throw on a mismatch. An action is constructed only after its members
 * have passed, so a caller gets a whole value or an exception.
 */
#include "Yarrowel/Models/ActionModel.h"

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

#include <cmath>
#include <limits>

namespace yarrowel {

namespace foundation = platform::foundation;
using foundation::JSON;

// An absent label and an empty one are stored alike, so the two compare equal and both are written
// as an empty text.
ActionModel::ActionModel(std::optional<foundation::URL> iconUrl, std::string apiName, std::optional<std::string> label,
                         std::optional<std::string> primaryColor, std::optional<foundation::Data> imageData,
                         std::string actionListContext, std::optional<std::string> targetObject,
                         std::string devNameOrId, std::optional<std::string> targetId, std::optional<int64_t> iconWidth,
                         std::optional<int64_t> iconHeight)
    : iconUrl_(std::move(iconUrl)),
      apiName_(std::move(apiName)),
      label_(std::move(label).value_or("")),
      primaryColor_(std::move(primaryColor)),
      imageData_(std::move(imageData)),
      actionListContext_(std::move(actionListContext)),
      targetObject_(std::move(targetObject)),
      devNameOrId_(std::move(devNameOrId)),
      targetId_(std::move(targetId)),
      iconWidth_(iconWidth),
      iconHeight_(iconHeight) {}

namespace {

// Marked noreturn so that optionalInteger can end with this call and needs no return after it. The
// error carries the enclosing object as its context, not the bad member.
[[noreturn]] void wrongType(const JSON& json, const char* key, const char* what) {
    throw JSON::type_error::create(302, std::string("\"") + key + "\" must be " + what, &json);
}

std::string requiredText(const JSON& json, const char* key) {
    // at() throws out_of_range for a missing key. A null member is present but is not a string, so
    // it ends in wrongType instead.
    const JSON& member = json.at(key);
    if (!member.is_string()) wrongType(json, key, "a string");
    return member.get<std::string>();
}

// The member, or nothing when it is missing or null.
const JSON* optionalMember(const JSON& json, const char* key) {
    // The returned pointer leads into json itself, so it holds only while the caller's document
    // lives and stays unchanged.
    auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::string> optionalText(const JSON& json, const char* key) {
    const JSON* member = optionalMember(json, key);
    if (!member) return std::nullopt;
    if (!member->is_string()) wrongType(json, key, "a string");
    return member->get<std::string>();
}

// An integer, or a whole number written with a fraction (3.0) within range.
std::optional<int64_t> optionalInteger(const JSON& json, const char* key) {
    const JSON* member = optionalMember(json, key);
    if (!member) return std::nullopt;
    if (auto value = foundation::integerValue<int64_t>(*member)) return value;
    if (member->is_number_float()) {
        const double number = member->get<double>();
        // 3.0 becomes 3, while 3.5 fails the trunc test and falls through to wrongType; so does
        // NaN, which is not equal to itself. The upper bound is strict because 2^63 is one more
        // than int64_t can hold and the cast would be undefined; -2^63 fits exactly.
        if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63) return static_cast<int64_t>(number);
    }
    wrongType(json, key, "an integer");
}

std::optional<foundation::URL> optionalURL(const JSON& json, const char* key) {
    auto text = optionalText(json, key);
    if (!text) return std::nullopt;
    auto url = foundation::URL::fromString(*text);
    // Text that is present but does not parse is an error; only a missing or null member reads as
    // absent.
    if (!url) wrongType(json, key, "a URL");
    return url;
}

std::optional<foundation::Data> optionalBytes(const JSON& json, const char* key) {
    auto text = optionalText(json, key);
    if (!text) return std::nullopt;
    auto bytes = foundation::base64Decoded(*text);
    if (!bytes) wrongType(json, key, "Base64");
    return bytes;
}

// The eleven fields in table order, absent ones left out.
template <class Object>
Object encoded(const ActionModel& action) {
    // An OrderedJSON keeps keys as they are inserted, so the order of the statements below is the
    // order of the output.
    Object json = Object::object();
    if (action.iconUrl()) json["iconUrl"] = action.iconUrl()->absoluteString();
    json["apiName"] = action.apiName();
    json["label"] = action.label();
    foundation::encodeOptional(json, "primaryColor", action.primaryColor());
    if (action.imageData()) json["imageData"] = foundation::base64Encoded(*action.imageData());
    json["actionListContext"] = action.actionListContext();
    foundation::encodeOptional(json, "targetObject", action.targetObject());
    json["devNameOrId"] = action.devNameOrId();
    foundation::encodeOptional(json, "targetId", action.targetId());
    foundation::encodeOptional(json, "iconWidth", action.iconWidth());
    foundation::encodeOptional(json, "iconHeight", action.iconHeight());
    return json;
}

template <class Object>
Object encoded(const ActionsModel& list) {
    // The explicit array makes an empty list come out as [], which actionsModelFromJSON accepts; a
    // default-constructed value would be null and be rejected there.
    Object actions = Object::array();
    for (const auto& action : list.actions) actions.push_back(encoded<Object>(action));
    return Object{{"actions", std::move(actions)}};
}

}  // namespace

void to_json(JSON& json, const ActionModel& action) { json = encoded<JSON>(action); }

void to_json(foundation::OrderedJSON& json, const ActionModel& action) {
    json = encoded<foundation::OrderedJSON>(action);
}

ActionModel actionModelFromJSON(const JSON& json) {
    // Checked first because find() on a value that is not an object finds nothing, and the
    // optional fields would then read as absent.
    if (!json.is_object()) throw JSON::type_error::create(302, "an action must be an object", &json);
    // Members are read in field order, so with several bad ones the first in that order is
    // reported: a missing apiName hides a label of the wrong type.
    auto iconUrl = optionalURL(json, "iconUrl");
    auto apiName = requiredText(json, "apiName");
    auto label = requiredText(json, "label");
    auto primaryColor = optionalText(json, "primaryColor");
    auto imageData = optionalBytes(json, "imageData");
    auto actionListContext = requiredText(json, "actionListContext");
    auto targetObject = optionalText(json, "targetObject");
    auto devNameOrId = requiredText(json, "devNameOrId");
    auto targetId = optionalText(json, "targetId");
    auto iconWidth = optionalInteger(json, "iconWidth");
    auto iconHeight = optionalInteger(json, "iconHeight");
    return ActionModel(std::move(iconUrl), std::move(apiName), std::move(label), std::move(primaryColor),
                       std::move(imageData), std::move(actionListContext), std::move(targetObject),
                       std::move(devNameOrId), std::move(targetId), iconWidth, iconHeight);
}

void to_json(JSON& json, const ActionsModel& list) { json = encoded<JSON>(list); }

void to_json(foundation::OrderedJSON& json, const ActionsModel& list) {
    json = encoded<foundation::OrderedJSON>(list);
}

ActionsModel actionsModelFromJSON(const JSON& json) {
    if (!json.is_object()) throw JSON::type_error::create(302, "a list of actions must be an object", &json);
    const JSON& actions = json.at("actions");
    if (!actions.is_array()) wrongType(json, "actions", "an array");
    ActionsModel list;
    // An exception from one element leaves before the return, so the actions already read are
    // dropped with the list.
    for (const auto& each : actions) list.actions.push_back(actionModelFromJSON(each));
    return list;
}

}  // namespace yarrowel
