// One row of a record list: the record's id and its field values, as the list-query parsers produce it
// and as list responses carry it.
//
// Read leniently from JSON: a missing or null "id" is the empty text (another type throws), and a
// missing "fields" is the empty map ("fields" present must be an object; null throws). Members of
// "fields" are read as free JSON, so null members are left out.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/UVM/CodingPath.h"
#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Ravensel/Export.h"

#include <string>

namespace ravensel {

struct RAVENSEL_EXPORT ListRecord {
    std::string id;
    kestrimo::FreeJSONObject fields;

    ListRecord(std::string id, kestrimo::FreeJSONObject fields) : id(std::move(id)), fields(std::move(fields)) {}

    // Throws kestrimo::DecodingError as described above.
    static ListRecord fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);

    bool operator==(const ListRecord&) const = default;
};

}  // namespace ravensel
