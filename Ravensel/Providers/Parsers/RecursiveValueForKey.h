// Depth-first lookup of a key in nested free JSON objects, for finding a member whose depth in a
// response envelope is not fixed (the "edges" of a GraphQL list answer).
//
// Thread safety: a pure function.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"

#include <string_view>

namespace ravensel {

// The entry for `key` of `object` when it has one; otherwise the first match found by searching each
// member that is itself an object, in key order. Lists are not searched. Nullptr when nothing matches.
// The result points into `object`.
RAVENSEL_EXPORT const kestrimo::FreeJSONValue* recursiveValueForKey(const kestrimo::FreeJSONObject& object,
                                                                    std::string_view key);

}  // namespace ravensel
