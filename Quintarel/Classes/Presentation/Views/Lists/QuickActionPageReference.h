// The create-record quick action of an object type as page-reference JSON text:
// {"type":"standard__quickAction","attributes":{"actionName":"<type>.create"},"state":{"objectApiName":"<type>"}}.
// The type name is escaped by the JSON writer, so any name gives valid JSON.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Quintarel/Export.h"

#include <optional>
#include <string>

namespace quintarel {

// Nothing when the text cannot be written (a type name that is no valid UTF-8).
QUINTAREL_EXPORT std::optional<std::string> createQuickActionJSON(const std::string& entityType);

}  // namespace quintarel
