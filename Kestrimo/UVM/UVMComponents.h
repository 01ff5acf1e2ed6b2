// The named list of child nodes of a layout node (the "components" object of a node's regions).
//
// Reading gives `name` the empty text when the member is absent or null, and an empty list when
// "components" is absent or null; a child that fails to read fails the whole document. Writing gives
// "name" (JSON null when absent) and "components" as an array in list order.
//
// Thread safety: a value type; a copy copies the whole subtree.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/CodingPath.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrimo {

struct UVMView;

struct KESTRIMO_EXPORT UVMComponents {
    UVMComponents(std::optional<std::string> name, std::vector<UVMView> components);
    UVMComponents(const UVMComponents&);
    UVMComponents(UVMComponents&&) noexcept;
    UVMComponents& operator=(const UVMComponents&);
    UVMComponents& operator=(UVMComponents&&) noexcept;
    ~UVMComponents();

    // Reads a components object. Throws DecodingError or UVMError.
    static UVMComponents fromJSON(const platform::foundation::JSON& value, const CodingPath& path);
    // Throws EncodingError when a node's properties hold a value JSON cannot hold.
    platform::foundation::JSON toJSON(const CodingPath& path) const;

    std::optional<std::string> name;
    std::vector<UVMView> components;
};

}  // namespace kestrimo
