/*
 * Filters a describe answer down to the quick actions of one component type and converts them to
 * and from their own JSON form. parseQuickActionJson parses the text, requires a list and passes
 * each element to isKeptQuickAction. That filter checks every member read afterwards, so building
 * the action needs no checks of its own.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Models/QuickAction.h"

#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/ContentDecodingError.h"

#include <algorithm>

namespace tarvelle {

namespace {

using platform::foundation::JSON;

// False for a missing key as well as for a null or a number, so a later read as a string cannot
// fail.
bool isTextMember(const JSON& object, const char* key) {
    const auto member = object.find(key);
    return member != object.end() && member->is_string();
}

// Whether `element` passes the describe filter, tested in the listed order.
bool isKeptQuickAction(const JSON& element) {
    if (!element.is_object()) return false;
    // All four must be texts, even the ones the final comparison does not look at.
    for (const char* key : {QuickAction::JSON_TYPE, QuickAction::JSON_ACTIONORENUMID, QuickAction::JSON_LABEL,
                            QuickAction::JSON_NAME}) {
        if (!isTextMember(element, key)) return false;
    }
    const auto urls = element.find(QuickAction::JSON_URLS);
    // Every URL has to be a text, so a single null among them drops the action even when its
    // describe URL is good. An empty object passes this test and fails the next one.
    if (urls == element.end() || !urls->is_object() ||
        !std::all_of(urls->begin(), urls->end(), [](const JSON& value) { return value.is_string(); })) {
        return false;
    }
    const auto describe = urls->find(QuickAction::JSON_DESCRIBE_URL);
    if (describe == urls->end()) return false;
    // The type must match exactly, while the pattern may stand anywhere in the describe URL.
    return element.at(QuickAction::JSON_TYPE).get<std::string>() == QuickAction::kWebComponentType &&
           describe->get<std::string>().find(QuickAction::DESCRIBE_URL_KOBJECT_PATTERN) != std::string::npos;
}

}  // namespace

std::string QuickAction::description() const {
    return "QuickAction(id: \"" + id + "\", label: \"" + label + "\", name: \"" + name + "\", objectType: \"" +
           objectType + "\")";
}

void to_json(JSON& json, const QuickAction& action) {
    json = {{"id", action.id}, {"label", action.label}, {"name", action.name}, {"objectType", action.objectType}};
}

// All four keys are required; a missing one throws and leaves the fields before it already
// assigned.
void from_json(const JSON& json, QuickAction& action) {
    action.id = json.at("id").get<std::string>();
    action.label = json.at("label").get<std::string>();
    action.name = json.at("name").get<std::string>();
    action.objectType = json.at("objectType").get<std::string>();
}

std::vector<QuickAction> QuickAction::parseQuickActionJson(const std::string& data, const std::string& objectType) {
    const auto json = platform::foundation::parseJSONOrThrow(data);
    // An empty list passes and gives no actions; an object, even one wrapping a list, is refused.
    if (!json.is_array()) {
        AppLogger::log("Could not parse quick action json", LogType::error, kLogType);
        throw ContentDecodingError();
    }
    std::vector<QuickAction> actions;
    for (const auto& element : json) {
        // Rejected elements are dropped without a log line, and the kept ones stay in the answer's
        // order.
        if (!isKeptQuickAction(element)) continue;
        // The object type comes from the caller, not from the element, so it must be the type the
        // answer was requested for.
        actions.push_back(QuickAction{element.at(JSON_ACTIONORENUMID).get<std::string>(),
                                      element.at(JSON_LABEL).get<std::string>(),
                                      element.at(JSON_NAME).get<std::string>(), objectType});
    }
    return actions;
}

}  // namespace tarvelle

std::size_t std::hash<tarvelle::QuickAction>::operator()(const tarvelle::QuickAction& action) const noexcept {
    std::size_t seed = 0;
    // Iterating over pointers avoids copying the strings; their fixed order is part of the hash.
    for (const auto* text : {&action.id, &action.label, &action.name, &action.objectType}) {
        seed ^= std::hash<std::string>{}(*text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
