// A record made from the record data service's "getRecord" answer: {"apiName", "id", "fields"}, where
// each field is {"value": <text or a related record>, "displayValue": ...}. The field values are
// flattened to texts under dotted keys: "Account.Name" for the record's own fields,
// "Account.Owner.Name" (and deeper) for fields of related records. Display values are not read.
//
// Thread safety: pure functions.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <map>
#include <optional>
#include <string>

namespace gallowin {

// The RecordRepresentation of `dastrelValues`: recordId "id", objectType "apiName", fields the
// flattened values, no icon, no display columns and no field map. Nothing when "apiName" or "id" is
// missing or not a text.
GALLOWIN_EXPORT std::optional<ravensel::RecordRepresentation> recordRepresentation(
    const platform::foundation::JSON& dastrelValues);

// The flattened field values of the record map `fields` under the parent key `apiName`.
GALLOWIN_EXPORT std::map<std::string, std::string> flatten(const std::string& apiName,
                                                           const platform::foundation::JSON& fields);

// Adds to `results` the values of the record map `fields` (its "fields" member) under `parentKey`:
// a text "value" as parentKey.Field (overwriting an earlier entry), a related record's fields through
// a recursion with parentKey.Field. Fields whose value is missing, null, a number or a boolean are left
// out; a record map without a "fields" object adds nothing.
GALLOWIN_EXPORT void addFields(std::map<std::string, std::string>& results, const std::string& parentKey,
                               const platform::foundation::JSON& fields);

}  // namespace gallowin
