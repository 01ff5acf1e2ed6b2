// The relative medium-date, short-time form: named days around now on the zone's calendar, the medium
// date otherwise, in the locale's words.
#include "Platform/Foundation/DateFormat.h"
#include "Platform/Foundation/RelativeDateFormat.h"

#include <gtest/gtest.h>

namespace platform::foundation {
namespace {

struct RelativeCase {
    const char* date;
    const char* zone;
    const char* locale;
    const char* expected;
};

class RelativeDateFormatTest : public ::testing::TestWithParam<RelativeCase> {};

// Now is 2026-12-18T12:00:00Z. ICU separates the time from its day period with a narrow no-break space.
TEST_P(RelativeDateFormatTest, NamesNearDaysAndWritesOthersInFull) {
    const auto& row = GetParam();
    const auto now = Date::fromSecondsSince1970(1797595200);
    const auto date = parseDate(row.date, "yyyy-MM-dd'T'HH:mm:ssZ", "en_US_POSIX");
    ASSERT_TRUE(date) << row.date;
    EXPECT_EQ(formatRelativeMediumDateShortTime(*date, now, *TimeZone::named(row.zone), row.locale), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, RelativeDateFormatTest,
    ::testing::Values(RelativeCase{"2026-12-18T09:41:00Z", "UTC", "en_US", "Today, 9:41\u202fAM"},
                      RelativeCase{"2026-12-17T17:02:00Z", "UTC", "en_US", "Yesterday, 5:02\u202fPM"},
                      RelativeCase{"2026-12-19T08:00:00Z", "UTC", "en_US", "Tomorrow, 8:00\u202fAM"},
                      RelativeCase{"2026-12-03T09:41:00Z", "UTC", "en_US", "Dec 3, 2026, 9:41\u202fAM"},
                      // 23:30 UTC is already the next day in Berlin, and 30 minutes past midnight there.
                      RelativeCase{"2026-12-17T23:30:00Z", "Europe/Berlin", "en_US", "Today, 12:30\u202fAM"},
                      RelativeCase{"2026-12-18T09:41:00Z", "UTC", "de_DE", "Heute, 09:41"}));

}  // namespace
}  // namespace platform::foundation
