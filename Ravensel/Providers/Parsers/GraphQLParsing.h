// The half of a record list that turns the DataProvider's list-query response into rows.
//
// Thread safety: implementations are pure functions of their arguments; any thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/ListRecord.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT GraphQLParsing {
public:
    virtual ~GraphQLParsing() = default;
    // One ListRecord per usable edge of `response`, with one text per entry of `fields` (field API name ->
    // value type name); nothing when the response has no list of edges.
    virtual std::optional<std::vector<ListRecord>> parseResponse(
        const kestrimo::FreeJSONObject& response, const std::map<std::string, std::string>& fields) const = 0;
};

}  // namespace ravensel
