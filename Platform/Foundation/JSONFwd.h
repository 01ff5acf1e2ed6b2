// The name of the JSON value type without its definition, for headers that only name it (parameters,
// return types, references, to_json/from_json declarations). Code that builds, reads or copies JSON
// values includes Platform/Foundation/JSON.h, which also holds the coding rules.
//
// Thread safety: declarations only.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace platform::foundation {

using JSON = nlohmann::json;
// A JSON value whose objects keep their members in the order written, for the records whose JSON text has
// a fixed member order (JSON sorts an object's members by key).
using OrderedJSON = nlohmann::ordered_json;

}  // namespace platform::foundation
