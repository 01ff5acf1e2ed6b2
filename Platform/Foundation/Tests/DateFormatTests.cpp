/*
 * Checks that date parsing and formatting agree on the instant, down to the millisecond. Stamps
 * are parsed with one pattern and compared as UTC text, so stamps with different offsets can be
 * held to the same clock. Formatting starts from a known instant and varies the pattern, zone and
 * locale.
 */
#include "Platform/Foundation/DateFormat.h"
#include "Platform/Foundation/ISO8601.h"

#include <gtest/gtest.h>

namespace platform::foundation {
namespace {

constexpr const char* kStamp = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

TEST(DateFormatTest, ReadsStampsWithNumericOrUTCZonesToTheMillisecond) {
    struct Case {
        const char* text;
        std::optional<const char*> utc;
    };
    const Case cases[] = {
        {"2024-05-06T09:00:00.000+0000", "2024-05-06T09:00:00.000Z"},
        {"2024-05-06T09:00:00.123Z", "2024-05-06T09:00:00.123Z"},
        {"2024-05-06T01:00:00.001-0800", "2024-05-06T09:00:00.001Z"},
        {"2024-05-06T09:00:00Z", std::nullopt},  // no milliseconds
        {"2024-05-06T09:00:00.000", std::nullopt},  // no zone
        {"2024-05-06T09:00:00.000Z trailing", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseDate(c.text, kStamp, "en_US");
        ASSERT_EQ(parsed.has_value(), c.utc.has_value()) << c.text;
        // Both sides agree on having no value here, so neither `*parsed` nor `*c.utc` below is
        // read while empty.
        if (!parsed) continue;
        EXPECT_EQ(iso8601InternetDateTime(*parsed), *c.utc) << c.text;
    }
}

TEST(DateFormatTest, WritesClockTimesOfTheZoneWithTheLocalesMarkers) {
    // In January Berlin is one hour ahead of UTC and New York five behind, so 17:05 becomes 18:05
    // and 12:05. The latter must read 12 PM, not 0 PM.
    const auto date = *parseDate("2024-01-15T17:05:00.000Z", kStamp, "en_US");
    const auto berlin = *TimeZone::named("Europe/Berlin");
    const auto newYork = *TimeZone::named("America/New_York");
    EXPECT_EQ(formatDate(date, "h:mm a", TimeZone::utc(), "en_US"), "5:05 PM");
    EXPECT_EQ(formatDate(date, "h:mm a", berlin, "en_US"), "6:05 PM");
    EXPECT_EQ(formatDate(date, "h:mm a", newYork, "en_US"), "12:05 PM");
    EXPECT_EQ(formatDate(date, "HH:mm", newYork, "de_DE"), "12:05");
    // Far from 1970 the double nearest a whole millisecond may lie below it; the millisecond written is the one
    // the date was made from.
    EXPECT_EQ(formatDate(Date::fromMillisecondsSince1970(8589934592001), "HH:mm:ss.SSS", berlin, "en_US"),
              "13:56:32.001");
    // Before 1970 the seconds round down, not towards zero: -4294967296001 ms is -4294967297 s
    // plus 999 ms, hence the .999.
    EXPECT_EQ(formatDate(Date::fromMillisecondsSince1970(-4294967296001), "yyyy-MM-dd HH:mm:ss.SSS", TimeZone::utc(),
                         "en_US"),
              "1833-11-24 17:31:43.999");
}

}  // namespace
}  // namespace platform::foundation
