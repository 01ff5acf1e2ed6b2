// The answer of the name-field query: for each referenced object type, the API name of its name field.
// `entityApiNames` is built while reading; of several records for one object type the last one wins.
//
// JSON: "records", each with "EntityDefinition" (holding "QualifiedApiName": the object type) and
// "QualifiedApiName" (the name field), all required.
//
// Thread safety: a value type.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <string>
#include <vector>

namespace hestrand {

class HESTRAND_EXPORT ObjectQualifiedApiNameInfo {
public:
    struct EntityDefinition {
        std::string entityTypeName;
    };
    struct Record {
        EntityDefinition entityType;
        std::string qualifiedApiName;
    };

    ObjectQualifiedApiNameInfo() = default;
    explicit ObjectQualifiedApiNameInfo(std::vector<Record> records);

    // Throws nlohmann::json::exception for a missing or mistyped member.
    static ObjectQualifiedApiNameInfo fromJSON(const platform::foundation::JSON& json);
    platform::foundation::JSON toJSON() const;

    const std::map<std::string, std::string>& entityApiNames() const { return entityApiNames_; }
    const std::vector<Record>& records() const { return records_; }

private:
    std::vector<Record> records_;
    std::map<std::string, std::string> entityApiNames_;
};

}  // namespace hestrand
