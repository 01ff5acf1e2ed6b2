// One record-list query as a list view model asks it of a DataProvider:
//   objectType  the object type's API name;
//   fields      field API name -> the value type under which the query answers it ("StringValue",
//               "DateTimeValue"); the same map later goes to the response parser;
//   size        rows the list wants (the record data provider asks for its own fixed page size);
//   orderBy     optional: one map per ordering term, field -> "ASC" or "DESC", in precedence order;
//   whereMap    optional filter: field -> value, or a ready filter expression (text beginning with
//               "{"), and nested "and"/"or" groups; made by the query builders.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {

struct QueryData {
    std::string objectType;
    std::map<std::string, std::string> fields;
    std::int64_t size = 0;
    std::optional<std::vector<std::map<std::string, std::string>>> orderBy;
    std::optional<kestrimo::FreeJSONObject> whereMap;
};

}  // namespace ravensel
