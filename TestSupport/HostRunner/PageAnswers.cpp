/*
 * Turns JSON of uncertain shape into values the runner can rely on. The lookups go through
 * memberOf or stringMember, which check a member's type before it is used, so a wrong type takes
 * the same path as a missing member. recordPageOf builds a new object with a fixed set of members,
 * while scannedText and storedFieldValue parse JSON text first and give nothing when a level of
 * the nesting is absent.
 */
#include "TestSupport/HostRunner/PageAnswers.h"

#include "Platform/Foundation/JSON.h"

namespace testsupport {

using platform::foundation::JSON;
using platform::foundation::stringMember;

namespace {

// The member `key` of `object` when it is of the kind `is` checks; nothing otherwise.
const JSON* memberOf(const JSON& object, const char* key, bool (JSON::*is)() const noexcept) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    // The pointer leads into `object` itself, so it is valid just as long as that object lives and
    // is not changed.
    return found != object.end() && ((*found).*is)() ? &*found : nullptr;
}

// The texts of the array `key`, in order.
JSON textsOf(const JSON& object, const char* key) {
    JSON texts = JSON::array();
    if (const auto* list = memberOf(object, key, &JSON::is_array)) {
        for (const auto& element : *list) {
            if (element.is_string()) texts.push_back(element);
        }
    }
    return texts;
}

}  // namespace

JSON recordPageOf(const JSON& answer) {
    JSON fields = JSON::object();
    if (const auto* shown = memberOf(answer, "fields", &JSON::is_object)) {
        for (const auto& [name, value] : shown->items()) {
            if (value.is_string()) fields[name] = value;
        }
    }
    const auto id = stringMember(answer, "id");
    // A missing id stays null while a missing name becomes empty text, so a page without a record
    // can be told from a record without a name.
    return JSON{{"id", id ? JSON(*id) : JSON(nullptr)},
                {"name", stringMember(answer, "name").value_or("")},
                {"fields", std::move(fields)},
                {"labels", textsOf(answer, "labels")},
                {"editable", textsOf(answer, "editable")},
                {"status", stringMember(answer, "status").value_or("")},
                {"shown", stringMember(answer, "shown").value_or("")}};
}

std::optional<std::string> scannedText(const JSON& answer) {
    // Kept in a named local because `documents`, `document` and `blocks` below all point into it.
    const auto report = platform::foundation::parseJSON(answer.is_string() ? answer.get_ref<const std::string&>() : "");
    const auto* documents = report ? memberOf(*report, "documents", &JSON::is_array) : nullptr;
    if (!documents || documents->empty()) return std::nullopt;
    const auto& document = documents->front();
    const auto text = stringMember(document, "text").value_or("");
    const auto* blocks = memberOf(document, "blocks", &JSON::is_array);
    const auto count = blocks ? blocks->size() : 0;
    // Without a line break find gives npos and substr keeps the whole text. The text "Ada\nLondon"
    // with one block gives "\"Ada\" (1 block)".
    return "\"" + text.substr(0, text.find('\n')) + "\" (" + std::to_string(count) + (count == 1 ? " block)" : " blocks)");
}

std::optional<std::string> storedFieldValue(const std::optional<std::string>& recordText, const std::string& field) {
    const auto record = recordText ? platform::foundation::parseJSON(*recordText) : std::nullopt;
    const auto* fields = record ? memberOf(*record, "fields", &JSON::is_object) : nullptr;
    const auto* entry = fields ? memberOf(*fields, field.c_str(), &JSON::is_object) : nullptr;
    return entry ? stringMember(*entry, "value") : std::nullopt;
}

}  // namespace testsupport
