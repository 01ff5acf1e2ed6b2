/*
 * Joins the query document from strings, piece by piece, with no syntax tree behind it. buildQuery
 * has the where, order and field parts rendered separately and sets them into a fixed frame.
 * Outside names are written bare, so they pass checkedName first, which throws; other outside text
 * goes through stringLiteral, unless isInputObject accepts it as a ready filter. A throw leaves no
 * partial document behind.
 */
#include "Gallowin/Domain/Service/GraphQLListQuery.h"

#include "Gallowin/Domain/Service/GraphQLNameError.h"
#include "Gallowin/Domain/Service/GraphQLSyntax.h"
#include "Kestrimo/UVM/EncodingError.h"
#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace gallowin::graphql {
namespace {

constexpr int kPageSize = 200;

// Names that are scalar members of every record node, selected without a category directive.
constexpr std::array<std::string_view, 8> kRecordFields = {"Id",           "ApiName",          "WeakEtag",
                                                           "DisplayValue", "LastModifiedById", "LastModifiedDate",
                                                           "SystemModstamp", "RecordTypeId"};

// Returns the reference it was given, so the argument must outlive the use of the result.
const std::string& checkedName(const std::string& name) {
    if (!isName(name)) throw GraphQLNameError(name);
    return name;
}

bool endsWithValue(const std::string& type) { return type.ends_with("Value"); }

bool isRecordField(const std::string& name) {
    return std::find(kRecordFields.begin(), kRecordFields.end(), name) != kRecordFields.end();
}

// The value as plain text: a text unchanged, numbers in decimal digits, true and false, and objects and
// lists as their JSON text.
std::string ordinaryText(const kestrimo::FreeJSONValue& value) {
    if (const auto* text = value.stringValue()) return *text;
    if (auto integer = value.intValue()) return std::to_string(*integer);
    if (auto number = value.doubleValue()) {
        // The shortest text that reads back as the same double has at most 24 characters, as in
        // -1.7976931348623157e+308, so 32 are enough and the error code is not tested.
        std::array<char, 32> digits{};
        auto written = std::to_chars(digits.data(), digits.data() + digits.size(), *number);
        return std::string(digits.data(), written.ptr);
    }
    if (auto flag = value.boolValue()) return *flag ? "true" : "false";
    if (const auto* object = value.objectValue()) return kestrimo::FreeJSONCoding::encodeObject(*object, {}).dump();
    if (const auto* array = value.arrayValue()) return kestrimo::FreeJSONCoding::encodeArray(*array, {}).dump();
    if (value.isNull()) return "null";
    throw kestrimo::EncodingError(value, {});
}

// One equality condition of the where clause.
struct WhereFieldFilter {
    std::string field;
    std::string op;
    std::string value;

    std::string description() const {
        // For the field Name, the text {like: "A%"} gives Name: {like: "A%"} and leaves op out,
        // while Acme gives Name: {eq: "Acme"}. An object value with members arrives as JSON with
        // quoted keys, which isInputObject refuses, so it is compared as a string.
        if (value.starts_with("{") && isInputObject(value)) return field + ": " + value;
        return field + ": {" + op + ": " + stringLiteral(value) + "}";
    }
};

bool isGroup(const std::string& key, const kestrimo::FreeJSONValue& value) {
    return (key == "and" || key == "or") && value.objectValue();
}

std::string renderEntry(const std::string& key, const kestrimo::FreeJSONValue& value, bool asListElement);

// The entries of `map` rendered and joined by ", "; entries that render nothing take no place.
std::string renderEntries(const kestrimo::FreeJSONObject& map, bool asListElements) {
    std::string joined;
    for (const auto& [key, value] : map) {
        auto rendered = renderEntry(key, value, asListElements);
        if (rendered.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += rendered;
    }
    return joined;
}

// Calls back into renderEntries for groups, so they can nest. An "and" group holding A = 1 and B =
// 2 becomes and: [{A: {eq: "1"}}, {B: {eq: "2"}}]: each list element needs braces of its own,
// while top-level entries sit directly inside the where braces.
std::string renderEntry(const std::string& key, const kestrimo::FreeJSONValue& value, bool asListElement) {
    std::string rendered;
    if (isGroup(key, value)) {
        if (value.objectValue()->empty()) return {};
        rendered = key + ": [" + renderEntries(*value.objectValue(), true) + "]";
    } else {
        rendered = WhereFieldFilter{checkedName(key), "eq", ordinaryText(value)}.description();
    }
    return asListElement ? "{" + rendered + "}" : rendered;
}

}  // namespace

std::string nodeSelection(const std::map<std::string, std::string>& fields) {
    std::string selection = "Id ";
    for (const auto& [name, type] : fields) {
        selection += checkedName(name) + " ";
        // Name of type StringValue gives Name @category(name: "StringValue") followed by the value
        // selection. The two tests are independent: a scalar record field whose type ends in
        // "Value" loses the directive but keeps the selection.
        if (!isRecordField(name)) selection += "@category(name: " + stringLiteral(type) + ") ";
        if (endsWithValue(type)) selection += " { value, displayValue } ";
    }
    return selection;
}

std::string whereClause(const std::optional<kestrimo::FreeJSONObject>& whereMap) {
    std::string clause = "where: {IsDeleted: {eq: false}";
    if (whereMap && !whereMap->empty()) clause += ", " + renderEntries(*whereMap, false);
    return clause + "}";
}

std::string orderByClause(const OrderByClause& orderBy) {
    std::string clause = "orderBy: { ";
    for (const auto& term : orderBy) {
        for (const auto& [field, direction] : term) {
            // The direction is written bare as an enum value, hence the name check. Terms keep
            // their list order; fields within one term come out sorted by the map.
            clause += checkedName(field) + ": {order: " + checkedName(direction) + ", nulls: LAST} ";
        }
    }
    return clause + " }";
}

std::string buildQuery(const ravensel::QueryData& query) {
    const auto& objectType = checkedName(query.objectType);
    // Rendering order decides which bad name is reported: object type, where keys, order terms,
    // then selected fields.
    auto where = whereClause(query.whereMap);
    auto order = query.orderBy ? orderByClause(*query.orderBy) : std::string();
    return "query { uiapi { query { " + objectType + "(first: " + std::to_string(kPageSize) + ", " + where + ", " +
           order + ") @category(name: " + stringLiteral("recordQuery") + ") { edges { node { " +
           nodeSelection(query.fields) + " }}}}}}";
}

}  // namespace gallowin::graphql
