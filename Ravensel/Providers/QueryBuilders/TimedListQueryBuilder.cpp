/*
 * Builds a filter for one local day and an ordering on the same start field. The constructor works
 * out the field's name, and both queries use it on top of what the node's properties supply.
 */
#include "Ravensel/Providers/QueryBuilders/TimedListQueryBuilder.h"

#include "Platform/Foundation/ISO8601.h"

namespace ravensel {

using kestrimo::FreeJSONObject;
using platform::foundation::TimeZone;

namespace {

std::string startFieldOf(const FreeJSONObject& properties) {
    auto fieldMap = properties.find("fieldMap");
    if (fieldMap == properties.end() || fieldMap->second.objectValue() == nullptr) return "StartDateTime";
    const auto& map = *fieldMap->second.objectValue();
    auto startTime = map.find("startTime");
    if (startTime == map.end() || startTime->second.stringValue() == nullptr) return "StartDateTime";
    return *startTime->second.stringValue();
}

}  // namespace

// By the time startField_ is set, the parameter has been moved from, so it reads the member
// properties_. This needs properties_ to stay declared before startField_.
TimedListQueryBuilder::TimedListQueryBuilder(FreeJSONObject properties,
                                             std::shared_ptr<const platform::foundation::Clock> clock,
                                             std::optional<TimeZone> timeZone)
    : properties_(std::move(properties)),
      startField_(startFieldOf(properties_)),
      clock_(std::move(clock)),
      timeZone_(std::move(timeZone)) {}

std::optional<FreeJSONObject> TimedListQueryBuilder::whereMap() const {
    const TimeZone zone = timeZone_ ? *timeZone_ : TimeZone::current();
    // One clock reading serves both bounds; two readings either side of midnight could give a span
    // of two days.
    const auto now = clock_->now();
    // ISO 8601 texts hold no character that a GraphQL string literal would have to escape.
    const auto start = platform::foundation::iso8601InternetDateTime(zone.startOfDay(now));
    const auto end = platform::foundation::iso8601InternetDateTime(zone.startOfDay(now, 1));
    // This is a copy, so adding the day's entry leaves the node's own properties unchanged.
    auto where = whereProperty(properties_);
    where[startField_] = "{gte: {value: \"" + start + "\"}, lt: {value: \"" + end + "\"}}";
    return where;
}

std::optional<QueryBuilding::OrderByClause> TimedListQueryBuilder::orderByClause() const {
    if (auto clause = orderByProperty(properties_)) return clause;
    return OrderByClause{{{startField_, "ASC"}}};
}

}  // namespace ravensel
