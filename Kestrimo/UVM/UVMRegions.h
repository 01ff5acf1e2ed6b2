// The child slot of a layout node: an optional list of named children. "components" absent or null
// reads as absent and is written as JSON null.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/UVMComponents.h"

#include <optional>

namespace kestrimo {

struct KESTRIMO_EXPORT UVMRegions {
    explicit UVMRegions(std::optional<UVMComponents> components) : components(std::move(components)) {}

    // Reads a regions object. Throws DecodingError or UVMError.
    static UVMRegions fromJSON(const platform::foundation::JSON& value, const CodingPath& path);
    // Throws EncodingError when a node's properties hold a value JSON cannot hold.
    platform::foundation::JSON toJSON(const CodingPath& path) const;

    std::optional<UVMComponents> components;
};

}  // namespace kestrimo
