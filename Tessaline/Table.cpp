/*
 * Turns a table into its stored JSON text and back, and maps the three permitted ages to days and
 * seconds. Decoding is all or nothing: the helpers answer with an empty optional, and decode gives
 * up on the whole table when one of them is empty. Encoding writes the member names and number
 * forms that decode reads, so the two must change together.
 */
#include "Tessaline/Table.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace tessaline {

using platform::foundation::Data;
using platform::foundation::Date;
using platform::foundation::JSON;

namespace {

// Decoding helpers: each returns nothing when the member is missing or of another JSON type.

const JSON* member(const JSON& object, const char* key) {
    // The pointer refers into `object` and must not outlive it; decode holds the parsed JSON in a
    // local while it uses such pointers.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> stringAt(const JSON& object, const char* key) {
    const JSON* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<Date> dateAt(const JSON& object, const char* key) {
    const JSON* value = member(object, key);
    // Booleans do not count as numbers here, so `true` yields nothing; whole and fractional
    // numbers are both read as double.
    if (!value || !value->is_number()) return std::nullopt;
    return Date::fromMillisecondsSince1970(value->get<double>());
}

std::optional<std::map<std::string, std::string>> metaAt(const JSON& object, const char* key) {
    const JSON* value = member(object, key);
    if (!value || !value->is_object()) return std::nullopt;
    std::map<std::string, std::string> meta;
    for (const auto& [name, text] : value->items()) {
        // One value that is not a string refuses the whole meta, and through decode the whole
        // table.
        if (!text.is_string()) return std::nullopt;
        meta.emplace(name, text.get<std::string>());
    }
    return meta;
}

std::optional<Table::MaxAge> maxAgeAt(const JSON& object, const char* key) {
    const JSON* value = member(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    // Compared as a double, so 7 and 7.0 both match sevenDays while 7.5 or 14 matches nothing, and
    // no out-of-range number is cast to an integer.
    const double days = value->get<double>();
    for (auto maxAge : {Table::MaxAge::oneDay, Table::MaxAge::sevenDays, Table::MaxAge::thirtyDays}) {
        if (days == static_cast<double>(maxAge)) return maxAge;
    }
    return std::nullopt;
}

JSON encodeMeta(const std::map<std::string, std::string>& meta) {
    // Starting from an explicit object writes empty meta as `{}`; a default JSON value is null,
    // which metaAt refuses.
    JSON object = JSON::object();
    for (const auto& [name, text] : meta) object[name] = text;
    return object;
}

}  // namespace

std::optional<Table::MaxAge> Table::maxAgeFromRawValue(std::int64_t days) {
    switch (days) {
        case 1: return MaxAge::oneDay;
        case 7: return MaxAge::sevenDays;
        case 30: return MaxAge::thirtyDays;
        default: return std::nullopt;
    }
}

// The enumerators' values are day counts, so sevenDays gives 7 * 86400 = 604800.
double Table::cutoffSeconds(MaxAge maxAge) { return static_cast<double>(maxAge) * 86400.0; }

Table::Table(std::string key, std::vector<Row> rows, MaxAge maxAge)
    : key_(std::move(key)), rows_(std::move(rows)), maxAge_(maxAge) {}

Table Table::emptyWithKey(std::string key, MaxAge maxAge) { return Table(std::move(key), {}, maxAge); }

std::optional<Table> Table::decode(std::string_view data) {
    auto json = platform::foundation::parseJSON(data);
    if (!json || !json->is_object()) return std::nullopt;
    auto key = stringAt(*json, "key");
    auto maxAge = maxAgeAt(*json, "maxAge");
    const JSON* rowsJSON = member(*json, "rows");
    if (!key || !maxAge || !rowsJSON || !rowsJSON->is_array()) return std::nullopt;

    std::vector<Row> rows;
    rows.reserve(rowsJSON->size());
    for (const JSON& rowJSON : *rowsJSON) {
        if (!rowJSON.is_object()) return std::nullopt;
        auto dataKey = stringAt(rowJSON, "dataKey");
        auto meta = metaAt(rowJSON, "meta");
        auto createdAt = dateAt(rowJSON, "createdAt");
        auto lastModified = dateAt(rowJSON, "lastModified");
        if (!dataKey || !meta || !createdAt || !lastModified) return std::nullopt;
        rows.push_back(Row(std::move(*dataKey), std::move(*meta), *createdAt, *lastModified));
    }
    return Table(std::move(*key), std::move(rows), *maxAge);
}

std::optional<Data> Table::encode() const {
    // An explicit array keeps a table without rows as `[]`; null would fail decode's is_array
    // check.
    JSON rows = JSON::array();
    for (const Row& row : rows_) {
        rows.push_back(JSON{{"dataKey", row.dataKey()},
                            {"meta", encodeMeta(row.meta())},
                            {"createdAt", row.createdAt().millisecondsSince1970()},
                            {"lastModified", row.lastModified().millisecondsSince1970()}});
    }
    JSON table{{"key", key_}, {"rows", std::move(rows)}, {"maxAge", static_cast<std::int64_t>(maxAge_)}};
    try {
        // Strict: text that is not valid UTF-8 fails the encoding instead of being altered.
        return table.dump();
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
}

}  // namespace tessaline
