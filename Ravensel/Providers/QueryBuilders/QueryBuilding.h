// The half of a record list that derives the query's filter and ordering from the list node's
// properties. A list view model puts both into its QueryData; the record data provider renders them
// into the query text.
//
// Thread safety: implementations read only their properties and the clock; any thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Export.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT QueryBuilding {
public:
    using OrderByClause = std::vector<std::map<std::string, std::string>>;

    virtual ~QueryBuilding() = default;
    // The filter: field -> value or ready filter expression, with "and"/"or" groups.
    virtual std::optional<kestrimo::FreeJSONObject> whereMap() const = 0;
    // One map per ordering term (field -> "ASC"/"DESC"), in precedence order.
    virtual std::optional<OrderByClause> orderByClause() const = 0;
};

// The node property "orderBy" when it is a list of objects whose members are all texts; else nothing.
RAVENSEL_EXPORT std::optional<QueryBuilding::OrderByClause> orderByProperty(const kestrimo::FreeJSONObject& properties);
// The node property "where" when it is an object; else the empty map.
RAVENSEL_EXPORT kestrimo::FreeJSONObject whereProperty(const kestrimo::FreeJSONObject& properties);

}  // namespace ravensel
