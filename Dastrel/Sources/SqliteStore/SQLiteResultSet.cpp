/*
 * Converts a query answer to and from JSON, with two ways of writing it: through a JSON value, or
 * straight to text with a writer. Both must keep the same keys and nesting, since a reader cannot
 * tell which one was used.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteResultSet.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

void to_json(platform::foundation::JSON& json, const SQLiteResultSet& resultSet) {
    json = platform::foundation::JSON::object();
    json["columns"] = resultSet.columns;
    json["rows"] = resultSet.rows;
}

void from_json(const platform::foundation::JSON& json, SQLiteResultSet& resultSet) {
    resultSet.columns = json.at("columns").get<std::vector<std::string>>();
    resultSet.rows = json.at("rows").get<std::vector<std::vector<SQLiteValue>>>();
}

namespace {

void writeValue(platform::foundation::JSONTextWriter& writer, const SQLiteValue& value) {
    switch (value.kind()) {
        case SQLiteValue::Kind::string: return writer.stringValue(value.stringValue());
        case SQLiteValue::Kind::number: return writer.value(value.numberValue());
        case SQLiteValue::Kind::boolean: return writer.value(value.booleanValue());
        case SQLiteValue::Kind::null: return writer.value(nullptr);
    }
}

}  // namespace

// Columns a and b with one row holding the string x and a null give
// {"columns":["a","b"],"rows":[["x",null]]}. An answer without rows still writes the rows key,
// with an empty array, because from_json requires it.
std::string toJSONText(const SQLiteResultSet& resultSet) {
    platform::foundation::JSONTextWriter writer;
    writer.beginObject();
    writer.key("columns");
    writer.beginArray();
    for (const auto& column : resultSet.columns) writer.stringValue(column);
    writer.endArray();
    writer.key("rows");
    writer.beginArray();
    for (const auto& row : resultSet.rows) {
        writer.beginArray();
        for (const auto& value : row) writeValue(writer, value);
        writer.endArray();
    }
    writer.endArray();
    writer.endObject();
    return writer.take();
}

}  // namespace dastrel
