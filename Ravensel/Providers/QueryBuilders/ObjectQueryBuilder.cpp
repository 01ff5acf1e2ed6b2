/*
 * Hands the stored properties to the shared readers of "where" and "orderBy" and supplies a
 * default ordering of its own.
 */
#include "Ravensel/Providers/QueryBuilders/ObjectQueryBuilder.h"

namespace ravensel {

std::optional<kestrimo::FreeJSONObject> ObjectQueryBuilder::whereMap() const { return whereProperty(properties_); }

std::optional<QueryBuilding::OrderByClause> ObjectQueryBuilder::orderByClause() const {
    if (auto clause = orderByProperty(properties_)) return clause;
    return OrderByClause{{{"LastViewedDate", "DESC"}}};
}

}  // namespace ravensel
