/*
 * Turns a nested record answer into one flat map from dotted paths to texts and wraps it in a
 * record representation. addFields walks the nesting and writes into a map shared by all its
 * levels, flatten supplies that map, and recordRepresentation requires the type name and id before
 * it starts the walk.
 */
#include "Gallowin/Domain/Service/RVLModelExtensions/RecordRepresentationFromDastrel.h"

#include "Platform/Foundation/JSON.h"

namespace gallowin {
namespace {

std::optional<std::string> recordText(const platform::foundation::JSON& values, const char* key) {
    if (!values.is_object()) return std::nullopt;
    auto member = values.find(key);
    if (member == values.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

// The field entry's "value" when the entry is a non-empty object holding one; else null.
const platform::foundation::JSON* fieldValue(const platform::foundation::JSON& entry) {
    if (!entry.is_object() || entry.empty()) return nullptr;
    auto value = entry.find("value");
    return value == entry.end() ? nullptr : &*value;
}

}  // namespace

// For parentKey Contact, a Name entry with value "Ann" gives Contact.Name, and an Account entry
// whose value is a record with Name "Acme" gives Contact.Account.Name. The path uses the field's
// name, not the nested record's type. Numbers, booleans, nulls and lists are left out.
void addFields(std::map<std::string, std::string>& results, const std::string& parentKey,
               const platform::foundation::JSON& fields) {
    if (!fields.is_object()) return;
    auto members = fields.find("fields");
    if (members == fields.end() || !members->is_object()) return;
    for (const auto& [name, entry] : members->items()) {
        const auto* value = fieldValue(entry);
        if (!value) continue;
        const auto key = parentKey + "." + name;
        if (value->is_object()) {
            addFields(results, key, *value);
        } else if (value->is_string()) {
            results[key] = value->get<std::string>();
        }
    }
}

std::map<std::string, std::string> flatten(const std::string& apiName, const platform::foundation::JSON& fields) {
    std::map<std::string, std::string> results;
    addFields(results, apiName, fields);
    return results;
}

std::optional<ravensel::RecordRepresentation> recordRepresentation(const platform::foundation::JSON& dastrelValues) {
    auto apiName = recordText(dastrelValues, "apiName");
    auto id = recordText(dastrelValues, "id");
    if (!apiName || !id) return std::nullopt;
    kestrimo::FreeJSONObject fields;
    // The whole answer is passed because addFields looks up "fields" itself, at each level. This
    // must run before apiName is moved from below.
    for (auto& [key, text] : flatten(*apiName, dastrelValues)) fields.emplace(key, std::move(text));
    return ravensel::RecordRepresentation(std::move(*id), std::move(*apiName), std::nullopt, std::nullopt, {},
                                          std::move(fields), std::nullopt);
}

}  // namespace gallowin
