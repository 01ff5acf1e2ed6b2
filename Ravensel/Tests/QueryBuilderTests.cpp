/*
 * Checks how the two query builders turn a node's JSON properties into a filter map and an
 * ordering, and when they fall back to defaults. JSON text is decoded into properties, a builder
 * is made from them, and its results are compared with expected maps. The day filter also depends
 * on the time and the zone, so those tests hand in a manual clock and a named zone and do not
 * depend on the machine's settings.
 */
#include "Ravensel/Providers/QueryBuilders/ObjectQueryBuilder.h"
#include "Ravensel/Providers/QueryBuilders/TimedListQueryBuilder.h"

#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using platform::foundation::Date;
using platform::foundation::ManualClock;
using platform::foundation::TimeZone;
using OrderByClause = QueryBuilding::OrderByClause;

FreeJSONObject properties(const char* text) {
    return kestrimo::FreeJSONCoding::decodeObject(platform::foundation::JSON::parse(text));
}

TEST(ObjectQueryBuilderTest, UsesTheNodesFilterAndOrderingOrTheDefaults) {
    const OrderByClause recentFirst{{{"LastViewedDate", "DESC"}}};
    // A value of the wrong shape is treated as missing. One bad entry rejects the whole ordering:
    // [{"Name": "ASC"}, "Owner"] gives the default and not just Name. An empty list is a valid
    // ordering, so it stays empty.
    struct Case {
        const char* properties;
        FreeJSONObject where;
        OrderByClause orderBy;
    } cases[] = {
        {"{}", {}, recentFirst},
        {R"({"where": [1], "orderBy": {"Name": "ASC"}})", {}, recentFirst},
        {R"({"where": {"Status": "Open"}, "orderBy": [{"Name": "ASC"}, {"CreatedDate": "DESC"}]})",
         {{"Status", "Open"}},
         {{{"Name", "ASC"}}, {{"CreatedDate", "DESC"}}}},
        {R"({"orderBy": [{"Name": 1}]})", {}, recentFirst},
        {R"({"orderBy": [{"Name": "ASC"}, "Owner"]})", {}, recentFirst},
        {R"({"orderBy": []})", {}, {}},
    };
    for (const auto& c : cases) {
        ObjectQueryBuilder builder(properties(c.properties));
        EXPECT_EQ(builder.whereMap(), c.where) << c.properties;
        EXPECT_EQ(builder.orderByClause(), c.orderBy) << c.properties;
    }
}

TEST(TimedListQueryBuilderTest, TheStartFieldComesFromTheFieldMapWhenItIsAText) {
    // A "fieldMap" that is no object, lacks "startTime" or maps it to a number falls back to
    // StartDateTime. The default ordering follows whichever field was chosen, ascending.
    struct Case {
        const char* properties;
        const char* startField;
    } cases[] = {
        {"{}", "StartDateTime"},
        {R"({"fieldMap": "startTime"})", "StartDateTime"},
        {R"({"fieldMap": {"startTime": 5}})", "StartDateTime"},
        {R"({"fieldMap": {"mainField": "Subject"}})", "StartDateTime"},
        {R"({"fieldMap": {"startTime": "ActivityDateTime"}})", "ActivityDateTime"},
    };
    for (const auto& c : cases) {
        TimedListQueryBuilder builder(properties(c.properties));
        EXPECT_EQ(builder.startField(), c.startField) << c.properties;
        EXPECT_EQ(builder.orderByClause(), (OrderByClause{{{c.startField, "ASC"}}})) << c.properties;
    }
}

// The day is half-open: the start is included (gte) and the end excluded (lt), so an entry at
// midnight belongs to one day only. The condition is one string value with unquoted keys, not a
// nested JSON object.
std::string dayFilter(const char* start, const char* end) {
    return std::string("{gte: {value: \"") + start + "\"}, lt: {value: \"" + end + "\"}}";
}

TEST(TimedListQueryBuilderTest, FiltersOnTheLocalDayOfTheGivenZoneIncludingClockChanges) {
    // The expected bounds are local midnights written in UTC. For Kolkata, 20:00Z on 31 March is
    // already 01:30 on 1 April at +5:30, so the day starts at 18:30Z on 31 March. New York starts
    // at 05:00Z (-5) and ends at 04:00Z (-4), 23 hours later, so adding 24 hours to the start
    // would give a wrong end.
    struct Case {
        const char* zone;
        double now;  // seconds since 1970
        const char* start;
        const char* end;
    } cases[] = {
        // Two hours ahead of UTC: the day runs from 22:00 UTC of the previous date.
        {"Europe/Berlin", 1718411400 /* 2024-06-15 00:30Z */, "2024-06-14T22:00:00.000Z", "2024-06-15T22:00:00.000Z"},
        // Clocks go forward: a 23-hour day.
        {"Europe/Berlin", 1711886400 /* 2024-03-31 12:00Z */, "2024-03-30T23:00:00.000Z", "2024-03-31T22:00:00.000Z"},
        // Clocks go back: a 25-hour day.
        {"Europe/Berlin", 1730030400 /* 2024-10-27 12:00Z */, "2024-10-26T22:00:00.000Z", "2024-10-27T23:00:00.000Z"},
        {"Asia/Kolkata", 1711915200 /* 2024-03-31 20:00Z */, "2024-03-31T18:30:00.000Z", "2024-04-01T18:30:00.000Z"},
        {"America/New_York", 1710072000 /* 2024-03-10 12:00Z */, "2024-03-10T05:00:00.000Z",
         "2024-03-11T04:00:00.000Z"},
    };
    for (const auto& c : cases) {
        auto zone = TimeZone::named(c.zone);
        // Stops the test on an unknown zone name, before the builder is given an empty zone.
        ASSERT_TRUE(zone) << c.zone;
        auto clock = std::make_shared<ManualClock>(Date::fromSecondsSince1970(c.now));
        TimedListQueryBuilder builder(properties("{}"), clock, zone);
        EXPECT_EQ(builder.whereMap(), (FreeJSONObject{{"StartDateTime", dayFilter(c.start, c.end)}})) << c.zone;
    }
}

TEST(TimedListQueryBuilderTest, ReplacesOnlyTheStartFieldOfTheNodesFilterAndFollowsTheClock) {
    // The test and the builder share this clock, so advancing it below also moves the builder's
    // time.
    auto clock = std::make_shared<ManualClock>(Date::fromSecondsSince1970(1718411400));
    TimedListQueryBuilder builder(
        properties(R"({"where": {"ActivityDateTime": {"gte": "old"}, "StartDateTime": "kept", "Status": "Open"},
                      "fieldMap": {"startTime": "ActivityDateTime"}, "orderBy": [{"Subject": "ASC"}]})"),
        clock, TimeZone::named("Europe/Berlin"));
    // The start field is ActivityDateTime here, so its old condition is overwritten by the day
    // filter, while StartDateTime is an ordinary field and keeps its value.
    FreeJSONObject expected{
        {"ActivityDateTime", dayFilter("2024-06-14T22:00:00.000Z", "2024-06-15T22:00:00.000Z")},
        {"StartDateTime", "kept"},
        {"Status", "Open"},
    };
    EXPECT_EQ(builder.whereMap(), expected);
    // The node's own ordering wins over the default by start field.
    EXPECT_EQ(builder.orderByClause(), (OrderByClause{{{"Subject", "ASC"}}}));

    clock->advanceSeconds(86400);  // the next read takes the new day
    // 86400 seconds later it is 02:30 on 16 June in Berlin. The same builder now gives the next
    // day, so the filter must be worked out on each read and not kept from construction.
    expected["ActivityDateTime"] = dayFilter("2024-06-15T22:00:00.000Z", "2024-06-16T22:00:00.000Z");
    EXPECT_EQ(builder.whereMap(), expected);
}

}  // namespace
}  // namespace ravensel
