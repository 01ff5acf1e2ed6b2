// The writes of a store batch, as the worker's record-data library sends them, and the change record
// that listeners receive for a committed batch.
//
// JSON: an operation is one flat object whose "type" ("upsert" or "delete") selects the kind; every key
// of that kind is required. A change is {"type", "table", "keys", "context"}.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteValue.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace dastrel {

enum class SQLiteOperationType { upsert, delete_ };

using SQLiteContext = std::map<std::string, SQLiteValue>;

struct DASTREL_EXPORT SQLiteUpsert {
    std::string table;
    std::string keyColumn;
    std::vector<std::string> conflictColumns;
    std::vector<std::string> columns;
    std::vector<std::vector<SQLiteValue>> rows;
    SQLiteContext context;
};

struct DASTREL_EXPORT SQLiteDelete {
    std::string table;
    std::string keyColumn;
    std::vector<SQLiteValue> ids;
    SQLiteContext context;
};

using SQLiteOperation = std::variant<SQLiteUpsert, SQLiteDelete>;

struct DASTREL_EXPORT SQLiteStoreChange {
    SQLiteOperationType type;
    std::string table;
    std::vector<SQLiteValue> keys;
    SQLiteContext context;

    bool operator==(const SQLiteStoreChange&) const = default;
};

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, SQLiteOperationType type);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, SQLiteOperationType& type);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const SQLiteStoreChange& change);

}  // namespace dastrel

// Reading operations from JSON; an unknown "type", a missing key or a wrong type throws.
namespace nlohmann {
template <>
struct DASTREL_EXPORT adl_serializer<dastrel::SQLiteOperation> {
    static dastrel::SQLiteOperation from_json(const json& json);
};
}  // namespace nlohmann
