// The GraphQL document of one record-list query: the first 200 records of the object type that are not
// deleted, filtered by the where map, ordered by the order clause, with each requested field's value
// and display value. The query data's size is not used.
//
//   query { uiapi { query { <Type>(first: 200, <where>, <orderBy>) @category(name: "recordQuery")
//   { edges { node { Id <fields> }}}}}}
//
// Names (object type, field names, where keys, order fields and directions) must be GraphQL names;
// field types and compared values are written as escaped string literals; a compared value whose text
// begins with "{" is taken as the field's whole filter only when it is one well-formed input object.
//
// Thread safety: pure functions.
#pragma once

#include "Gallowin/Export.h"
#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Ravensel/Providers/DataProvider/Models/QueryData.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gallowin::graphql {

using OrderByClause = std::vector<std::map<std::string, std::string>>;

// The whole document. Throws GraphQLNameError for the first name that fails the name grammar, and
// kestrimo::EncodingError when a compared value holds a host object.
GALLOWIN_EXPORT std::string buildQuery(const ravensel::QueryData& query);

// "Id " and then, per field, its name, its category directive (not for the scalar record fields) and,
// for a type ending in "Value", the value selection.
GALLOWIN_EXPORT std::string nodeSelection(const std::map<std::string, std::string>& fields);

// "where: {IsDeleted: {eq: false}" and, when the map has entries, ", " and its conditions; then "}".
GALLOWIN_EXPORT std::string whereClause(const std::optional<kestrimo::FreeJSONObject>& whereMap);

// "orderBy: { " and "<field>: {order: <direction>, nulls: LAST} " per entry, then " }".
GALLOWIN_EXPORT std::string orderByClause(const OrderByClause& orderBy);

}  // namespace gallowin::graphql
