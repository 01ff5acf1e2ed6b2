// The answer to a query: the statement's column names and its rows, one value per column.
//
// JSON form: {"columns": [...], "rows": [[...], ...]}; both keys are required when reading.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteValue.h"

#include <string>
#include <vector>

namespace dastrel {

struct DASTREL_EXPORT SQLiteResultSet {
    std::vector<std::string> columns;
    std::vector<std::vector<SQLiteValue>> rows;

    bool operator==(const SQLiteResultSet&) const = default;
};

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const SQLiteResultSet& resultSet);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, SQLiteResultSet& resultSet);
// The JSON form as text, the same text toJSONString gives for it, written without building the JSON
// value: the bridge hands query answers to script this way.
DASTREL_EXPORT std::string toJSONText(const SQLiteResultSet& resultSet);

}  // namespace dastrel
