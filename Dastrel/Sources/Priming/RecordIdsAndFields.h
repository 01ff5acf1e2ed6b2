// The records and fields to prime for one object type, and the priming request that maps object API
// names to them.
//
// Thread safety: value types.
#pragma once

#include "Dastrel/Export.h"

#include <map>
#include <string>
#include <vector>

namespace dastrel {

struct DASTREL_EXPORT RecordIdsAndFields {
    RecordIdsAndFields() = default;
    RecordIdsAndFields(std::vector<std::string> ids, std::vector<std::string> fields)
        : ids(std::move(ids)), fields(std::move(fields)) {}

    std::vector<std::string> ids;
    std::vector<std::string> fields;

    bool operator==(const RecordIdsAndFields&) const = default;
};

// Object API name to the records and fields to load for it. An empty request is valid.
using PrimingRequest = std::map<std::string, RecordIdsAndFields>;

}  // namespace dastrel
