// The query builder of a plain record list ("rvl/list"): the node's "where" object as the filter (the
// empty map when it is missing or not an object) and its "orderBy" list as the ordering (most recently
// viewed first, {"LastViewedDate": "DESC"}, when it is missing or not a list of text maps).
//
// Thread safety: not synchronised; read from one thread at a time (whereMap and orderByClause only read).
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/QueryBuilders/QueryBuilding.h"

namespace ravensel {

class RAVENSEL_EXPORT ObjectQueryBuilder : public QueryBuilding {
public:
    explicit ObjectQueryBuilder(kestrimo::FreeJSONObject properties) : properties_(std::move(properties)) {}

    const kestrimo::FreeJSONObject& properties() const { return properties_; }
    void setProperties(kestrimo::FreeJSONObject properties) { properties_ = std::move(properties); }

    // Never absent.
    std::optional<kestrimo::FreeJSONObject> whereMap() const override;
    // Never absent.
    std::optional<OrderByClause> orderByClause() const override;

private:
    kestrimo::FreeJSONObject properties_;
};

}  // namespace ravensel
