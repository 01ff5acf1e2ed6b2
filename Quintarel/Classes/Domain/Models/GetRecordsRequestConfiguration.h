// The configuration that the data service's "getRecords" adapter takes: lists of record ids, each with
// the fields to read ("<object type>.<field path>").
//
// JSON: {"records": [{"recordIds": [...], "optionalFields": [...]}]}, every key required and always
// written.
//
// Thread safety: value types.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Export.h"

#include <string>
#include <vector>

namespace quintarel {

struct QUINTAREL_EXPORT RecordsRequestConfiguration {
    std::vector<std::string> recordIds;
    std::vector<std::string> optionalFields;

    bool operator==(const RecordsRequestConfiguration&) const = default;
};

struct QUINTAREL_EXPORT GetRecordsRequestConfiguration {
    std::vector<RecordsRequestConfiguration> records;

    bool operator==(const GetRecordsRequestConfiguration&) const = default;
};

QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const RecordsRequestConfiguration& value);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, RecordsRequestConfiguration& value);
QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const GetRecordsRequestConfiguration& value);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, GetRecordsRequestConfiguration& value);

}  // namespace quintarel
