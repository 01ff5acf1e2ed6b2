/*
 * Flattens a list-query response into rows of plain texts. parseResponse finds the edges, takes
 * each node's id and picks a reader for each requested field by its type name. Values are looked
 * up by field name in the node, and what cannot be read as text becomes an empty text.
 */
#include "Ravensel/Providers/Parsers/ObjectListGraphQLParser.h"

#include "Ravensel/Providers/Parsers/RecursiveValueForKey.h"

namespace ravensel {

using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;

namespace {

// The text of `object`'s member `key`, or nothing.
const std::string* textMember(const FreeJSONObject& object, const std::string& key) {
    auto member = object.find(key);
    return member == object.end() ? nullptr : member->second.stringValue();
}

// `edges` as a list of objects, or nothing when it is not one.
std::optional<std::vector<const FreeJSONObject*>> edgeObjects(const FreeJSONValue* edges) {
    // The result points into `edges` and copies nothing, so it must not outlive the response.
    if (edges == nullptr || edges->arrayValue() == nullptr) return std::nullopt;
    std::vector<const FreeJSONObject*> objects;
    for (const auto& edge : *edges->arrayValue()) {
        // A single edge that is not an object rejects the whole list, whereas an edge without a
        // usable node or id only loses its own row.
        if (edge.objectValue() == nullptr) return std::nullopt;
        objects.push_back(edge.objectValue());
    }
    return objects;
}

}  // namespace

bool ObjectListGraphQLParser::isValueType(std::string_view type) const { return type.ends_with("Value"); }

bool ObjectListGraphQLParser::isDateTimeValue(std::string_view type) const {
    return type == "DateTimeValue" || type == "DateValue" || type == "TimeValue";
}

std::string ObjectListGraphQLParser::parseValueType(const FreeJSONObject& values, const std::string& field) const {
    auto entry = values.find(field);
    if (entry == values.end() || entry->second.objectValue() == nullptr) return {};
    const auto& wrapper = *entry->second.objectValue();
    // The display text wins even when it is empty. A wrapper such as {"displayValue": null,
    // "value": "5"} gives "5", and a value that is a number gives the empty text.
    if (const auto* display = textMember(wrapper, "displayValue")) return *display;
    if (const auto* value = textMember(wrapper, "value")) return *value;
    return {};
}

std::string ObjectListGraphQLParser::parseDateTimeValueType(const FreeJSONObject& values,
                                                            const std::string& field) const {
    return parseValueType(values, field);
}

std::optional<std::vector<ListRecord>> ObjectListGraphQLParser::parseResponse(
    const FreeJSONObject& response, const std::map<std::string, std::string>& fields) const {
    auto edges = edgeObjects(recursiveValueForKey(response, "edges"));
    if (!edges) return std::nullopt;
    std::vector<ListRecord> records;
    for (const auto* edge : *edges) {
        auto node = edge->find("node");
        if (node == edge->end() || node->second.objectValue() == nullptr) continue;
        const auto& values = *node->second.objectValue();
        const auto* id = textMember(values, "Id");
        if (id == nullptr) continue;
        FreeJSONObject row;
        for (const auto& [name, type] : fields) {
            // Tested first because the date and time type names also end in "Value" and would
            // otherwise take the next branch.
            if (isDateTimeValue(type)) {
                row[name] = parseDateTimeValueType(values, name);
            } else if (isValueType(type)) {
                row[name] = parseValueType(values, name);
            } else {
                // Other types are read straight from the node, without a wrapper object.
                const auto* text = textMember(values, name);
                // A missing text is stored as empty, so a row has an entry for every requested
                // field.
                row[name] = text ? *text : std::string();
            }
        }
        records.emplace_back(*id, std::move(row));
    }
    return records;
}

}  // namespace ravensel
