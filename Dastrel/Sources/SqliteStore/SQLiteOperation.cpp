/*
 * Converts store operations from JSON and change records to JSON. Both directions share the
 * "upsert" and "delete" spellings of SQLiteOperationType, so the two enum functions must stay in
 * step.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteOperation.h"

#include "Platform/Foundation/JSON.h"

#include <stdexcept>

namespace dastrel {

// Without this overload the JSON library would write the enum as its underlying number.
void to_json(platform::foundation::JSON& json, SQLiteOperationType type) {
    json = type == SQLiteOperationType::upsert ? "upsert" : "delete";
}

// A value that is not a string throws in get_ref, before any name is compared.
void from_json(const platform::foundation::JSON& json, SQLiteOperationType& type) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "upsert") {
        type = SQLiteOperationType::upsert;
    } else if (text == "delete") {
        type = SQLiteOperationType::delete_;
    } else {
        throw std::invalid_argument("unknown operation type \"" + text + "\"");
    }
}

void to_json(platform::foundation::JSON& json, const SQLiteStoreChange& change) {
    json = platform::foundation::JSON::object();
    json["type"] = change.type;
    json["table"] = change.table;
    json["keys"] = change.keys;
    json["context"] = change.context;
}

}  // namespace dastrel

namespace nlohmann {

// The type is read first and decides which keys are required; keys of the other kind are ignored,
// so "ids" in an upsert has no effect.
dastrel::SQLiteOperation adl_serializer<dastrel::SQLiteOperation>::from_json(const json& json) {
    auto type = json.at("type").get<dastrel::SQLiteOperationType>();
    if (type == dastrel::SQLiteOperationType::upsert) {
        return dastrel::SQLiteUpsert{
            json.at("table").get<std::string>(),
            json.at("keyColumn").get<std::string>(),
            json.at("conflictColumns").get<std::vector<std::string>>(),
            json.at("columns").get<std::vector<std::string>>(),
            json.at("rows").get<std::vector<std::vector<dastrel::SQLiteValue>>>(),
            json.at("context").get<dastrel::SQLiteContext>(),
        };
    }
    // Only "delete" gets here, since an unknown type has already thrown.
    return dastrel::SQLiteDelete{
        json.at("table").get<std::string>(),
        json.at("keyColumn").get<std::string>(),
        json.at("ids").get<std::vector<dastrel::SQLiteValue>>(),
        json.at("context").get<dastrel::SQLiteContext>(),
    };
}

}  // namespace nlohmann
