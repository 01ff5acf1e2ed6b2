// The query builder of a list of today's items ("rvl/timedList"): it filters on a start date-time field
// lying in the current local day and orders by that field, earliest first.
//
// The start field is the node's "fieldMap" member "startTime" when that is a text, else
// "StartDateTime". On every read of whereMap, the day is taken afresh from the clock and the time zone:
// the filter runs from the day's first instant (local midnight) inclusive to the next day's first instant
// exclusive, both written as ISO 8601 UTC texts with milliseconds, so a day with a clock change spans 23
// or 25 hours. The filter replaces any entry the node's "where" has for the start field and keeps the
// others:
//   StartDateTime: "{gte: {value: \"2024-03-30T23:00:00.000Z\"}, lt: {value: \"2024-03-31T22:00:00.000Z\"}}"
// The value begins with "{", so the record data provider inserts it as the field's whole filter.
//
// Thread safety: not synchronised; read from one thread at a time (whereMap and orderByClause only read).
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TimeZone.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/QueryBuilders/QueryBuilding.h"

#include <memory>
#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT TimedListQueryBuilder : public QueryBuilding {
public:
    // `clock` gives the present instant; `timeZone` the day's zone (absent: the machine's current zone,
    // looked up on every read).
    explicit TimedListQueryBuilder(
        kestrimo::FreeJSONObject properties,
        std::shared_ptr<const platform::foundation::Clock> clock = platform::foundation::Clock::sharedSystem(),
        std::optional<platform::foundation::TimeZone> timeZone = std::nullopt);

    const kestrimo::FreeJSONObject& properties() const { return properties_; }
    void setProperties(kestrimo::FreeJSONObject properties) { properties_ = std::move(properties); }
    const std::string& startField() const { return startField_; }

    // Never absent.
    std::optional<kestrimo::FreeJSONObject> whereMap() const override;
    // The node's "orderBy" list of text maps, else {startField: "ASC"}. Never absent.
    std::optional<OrderByClause> orderByClause() const override;

private:
    kestrimo::FreeJSONObject properties_;
    std::string startField_;
    std::shared_ptr<const platform::foundation::Clock> clock_;
    std::optional<platform::foundation::TimeZone> timeZone_;
};

}  // namespace ravensel
