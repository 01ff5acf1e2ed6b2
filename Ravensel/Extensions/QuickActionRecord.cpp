/*
 * Builds a record from a quick action by reading its JSON attributes in two ways. Icon URL and
 * colour must be strings and are otherwise absent, while the label and the sizes keep whatever
 * JSON kind they have. Both ways go through one lookup that tolerates attributes that are not an
 * object.
 */
#include "Ravensel/Extensions/QuickActionRecord.h"

#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Foundation/JSON.h"

namespace ravensel {

using kestrimo::FreeJSONValue;
using platform::foundation::JSON;

namespace {

// Null means that the key is missing or `attributes` is no object; a key holding JSON null gives a
// pointer to that null value. The pointer refers into `attributes` and must not outlive it.
const JSON* attribute(const JSON& attributes, const char* key) {
    if (!attributes.is_object()) return nullptr;
    auto member = attributes.find(key);
    return member == attributes.end() ? nullptr : &*member;
}

std::optional<std::string> textAttribute(const JSON& attributes, const char* key) {
    const JSON* value = attribute(attributes, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The attribute as a free JSON value of the same kind; the empty text when it is missing.
FreeJSONValue copiedAttribute(const JSON& attributes, const char* key) {
    const JSON* value = attribute(attributes, key);
    if (value == nullptr) return std::string();
    // An explicit null stays null, unlike a missing attribute, which became the empty text above.
    if (value->is_null()) return FreeJSONValue::Null{};
    // The decoder takes a whole object, so the single value is wrapped under a key of its own and
    // taken out again after decoding.
    JSON wrapper = JSON::object();
    wrapper["value"] = *value;
    auto read = kestrimo::FreeJSONCoding::decodeObject(wrapper);
    auto copied = read.find("value");
    return copied == read.end() ? FreeJSONValue(FreeJSONValue::Null{}) : copied->second;
}

}  // namespace

RecordRepresentation asRecord(const tessaline::QuickAction& action) {
    const auto& attributes = action.attributes();
    kestrimo::FreeJSONObject fields{
        {"label", copiedAttribute(attributes, "label")},
        {"width", copiedAttribute(attributes, "iconWidth")},
        {"height", copiedAttribute(attributes, "iconHeight")},
    };
    return RecordRepresentation(action.actionName(), action.actionName(), textAttribute(attributes, "imageURL"),
                                textAttribute(attributes, "primaryColor"), {}, std::move(fields), std::nullopt);
}

}  // namespace ravensel
