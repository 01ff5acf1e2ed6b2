// Reading a store batch (SQLiteOperation.h) straight from the JSON text the worker's library sends, so the
// bridge builds the operations without a JSON value in between. Only batches in the plain form are read
// here: any text that from_json might refuse or read differently (an unknown member of a strange kind, a
// value of the wrong type, a missing key) gives nothing, and the caller decodes the parsed value, which
// reports the failure.
//
// Thread safety: a stateless function.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteOperation.h"

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dastrel {

// The operations from_json reads from the value parseJSON reads from `text`, or nothing (see above).
DASTREL_EXPORT std::optional<std::vector<SQLiteOperation>> fromJSONText(
    std::string_view text, std::type_identity<std::vector<SQLiteOperation>>);

}  // namespace dastrel
