// Typed reads of a layout node's free JSON properties. A value is taken only when it has the kind asked for:
// an integer only when the document holds an integral number (8, not 8.5), a text only when it holds text.
// Anything else, like a missing key, gives nothing, so callers apply their defaults silently.
//
// Thread safety: pure functions over values; any thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ravensel {

RAVENSEL_EXPORT std::optional<std::string> textProperty(const kestrimo::FreeJSONObject& properties,
                                                        std::string_view key);
RAVENSEL_EXPORT std::optional<std::int64_t> integerProperty(const kestrimo::FreeJSONObject& properties,
                                                            std::string_view key);
// An object whose members are all texts; any other member makes the whole property count as missing.
RAVENSEL_EXPORT std::optional<std::map<std::string, std::string>> textMapProperty(
    const kestrimo::FreeJSONObject& properties, std::string_view key);
RAVENSEL_EXPORT std::optional<bool> booleanProperty(const kestrimo::FreeJSONObject& properties, std::string_view key);

}  // namespace ravensel
