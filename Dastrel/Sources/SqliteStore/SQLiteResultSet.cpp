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

}  // namespace dastrel
