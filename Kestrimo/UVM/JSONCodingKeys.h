// The key of one JSON member or array element, as it appears in the coding path of a decoding or
// encoding error: a member name (no integer), or the decimal text of an element index with the index.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kestrimo {

struct KESTRIMO_EXPORT JSONCodingKeys {
    // A member key.
    explicit JSONCodingKeys(std::string stringValue) : stringValue(std::move(stringValue)) {}
    // An element index; `stringValue` becomes its decimal text.
    explicit JSONCodingKeys(std::int64_t intValue) : stringValue(std::to_string(intValue)), intValue(intValue) {}

    std::string stringValue;
    std::optional<std::int64_t> intValue;

    bool operator==(const JSONCodingKeys&) const = default;
};

}  // namespace kestrimo
