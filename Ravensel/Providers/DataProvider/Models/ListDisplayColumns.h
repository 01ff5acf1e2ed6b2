// One display column of a record list: a field's API name and the label shown for it.
//
// JSON form: {"fieldApiName": text, "label": text}, both required when read, written in that order.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/UVM/CodingPath.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Ravensel/Export.h"

#include <string>

namespace ravensel {

struct RAVENSEL_EXPORT ListDisplayColumns {
    std::string fieldApiName;
    std::string label;

    ListDisplayColumns(std::string fieldApiName, std::string label)
        : fieldApiName(std::move(fieldApiName)), label(std::move(label)) {}

    // Throws kestrimo::DecodingError when a member is missing, null or not a text.
    static ListDisplayColumns fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);
    platform::foundation::OrderedJSON toJSON() const;

    bool operator==(const ListDisplayColumns&) const = default;
};

}  // namespace ravensel
