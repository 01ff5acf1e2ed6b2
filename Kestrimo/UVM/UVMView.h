// One node of a layout document: the component that renders it (`definition`, such as "rvl/list"), an
// optional name, the component's settings as free JSON and the slot of its children.
//
// `id` exists only in memory: every construction, by reading or by the constructor, draws a new random
// UUID, and a copy keeps it; so a view written and read back has a new id. Reading: "name" absent or
// null gives absent; "properties" absent gives the empty object, but present it must be a JSON object
// (null fails); "definition" and "regions" are required, and when either is absent or null the read
// fails with UVMError::missingRequiredKey("definition"). Writing: "definition", "name" (JSON null when
// absent), "properties" (always an object) and "regions"; never the id.
//
// Thread safety: a value type; a copy copies the whole subtree.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Kestrimo/UVM/UVMRegions.h"
#include "Platform/Foundation/UUID.h"

#include <optional>
#include <string>

namespace kestrimo {

struct KESTRIMO_EXPORT UVMView {
    // Draws a new id.
    UVMView(std::string definition, std::optional<std::string> name, FreeJSONObject properties, UVMRegions regions);

    // Reads a view object. Throws DecodingError (wrong JSON type, null properties) or UVMError.
    static UVMView fromJSON(const platform::foundation::JSON& value, const CodingPath& path);
    // Throws EncodingError when the properties hold a value JSON cannot hold.
    platform::foundation::JSON toJSON(const CodingPath& path) const;

    platform::foundation::UUID id;
    std::string definition;
    std::optional<std::string> name;
    FreeJSONObject properties;
    UVMRegions regions;
};

}  // namespace kestrimo
