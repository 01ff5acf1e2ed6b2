/*
 * Decodes one row of a record list, filling in defaults for absent members.
 */
#include "Ravensel/Providers/DataProvider/Models/ListRecord.h"

#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace ravensel {

namespace jr = kestrimo::jsonreading;
using platform::foundation::JSON;

ListRecord ListRecord::fromJSON(const JSON& value, const kestrimo::CodingPath& path) {
    const auto& object = jr::expectObject(value, path);
    std::string id;
    // The path gains "id" before the type check, so {"id": 7} is reported at that member and not
    // at the row as a whole.
    if (!jr::isAbsentOrNull(object, "id")) id = jr::expectString(object.at("id"), jr::appending(path, "id"));
    auto fields = kestrimo::FreeJSONCoding::decodeObjectIfPresent(object, "fields", path);
    return ListRecord(std::move(id), fields ? std::move(*fields) : kestrimo::FreeJSONObject());
}

}  // namespace ravensel
