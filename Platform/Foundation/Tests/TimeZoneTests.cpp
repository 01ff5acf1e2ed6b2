#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/TimeZone.h"
#include "Platform/Foundation/Tests/ScopedEnvironment.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace platform::foundation {
namespace {

Date at(double secondsSince1970) { return Date::fromSecondsSince1970(secondsSince1970); }

TimeZone zone(const char* name) {
    auto found = TimeZone::named(name);
    if (!found) throw std::runtime_error(std::string("no time zone ") + name);
    return *found;
}

TEST(ISO8601Test, WritesUTCWithMillisecondsAndALiteralZ) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},           {1711839600.5, "2024-03-30T23:00:00.500Z"},
        {951827696.0, "2000-02-29T12:34:56.000Z"}, {-0.001, "1969-12-31T23:59:59.999Z"},
        {1.0019, "1970-01-01T00:00:01.001Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(iso8601InternetDateTime(at(c.seconds)), c.text) << c.seconds;
}

// The doubles nearest these instants lie a little below them; a round trip of any whole millisecond keeps it.
TEST(ISO8601Test, WholeMillisecondsAreWrittenAsTheyWereRead) {
    EXPECT_EQ(iso8601InternetDateTime(Date::fromMillisecondsSince1970(1094176339587)), "2004-09-03T01:52:19.587Z");
    EXPECT_EQ(iso8601InternetDateTime(*parseISO8601FractionalInternetDateTime("2038-09-07T19:17:10.910Z")),
              "2038-09-07T19:17:10.910Z");
    std::mt19937_64 random;
    std::uniform_int_distribution<std::int64_t> instants(0, 4'102'444'800'000);  // 1970 to 2100
    for (int i = 0; i < 200'000; ++i) {
        const auto milliseconds = instants(random);
        const auto text = iso8601InternetDateTime(Date::fromMillisecondsSince1970(double(milliseconds)));
        ASSERT_EQ(std::stoll(text.substr(20, 3)), milliseconds % 1000) << text;
        ASSERT_EQ(iso8601InternetDateTime(*parseISO8601FractionalInternetDateTime(text)), text);
    }
}

// Far from 1970 a double's steps exceed a microsecond (two after 2242 and before 1833), and the double nearest
// a whole millisecond may lie more than a microsecond below it.
TEST(ISO8601Test, WholeMillisecondsFarFrom1970AreWrittenAsTheyWereRead) {
    struct Case {
        double milliseconds;
        const char* text;
    } cases[] = {
        {8589934592001, "2242-03-16T12:56:32.001Z"},
        {-4294967296001, "1833-11-24T17:31:43.999Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
        {-62167219199999, "0000-01-01T00:00:00.001Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso8601InternetDateTime(Date::fromMillisecondsSince1970(c.milliseconds)), c.text) << c.text;
    }
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<std::int64_t> instants(-62167219200000, 253402300799999);  // years 0 to 9999
    for (int i = 0; i < 100'000; ++i) {
        const auto milliseconds = instants(random);
        const auto text = iso8601InternetDateTime(Date::fromMillisecondsSince1970(double(milliseconds)));
        ASSERT_EQ(std::stoll(text.substr(20, 3)), (milliseconds % 1000 + 1000) % 1000) << milliseconds;
        const auto read = parseISO8601FractionalInternetDateTime(text);
        ASSERT_TRUE(read) << text;
        ASSERT_EQ(read->integerMillisecondsSince1970(), milliseconds) << text;
    }
}

TEST(ISO8601Test, OnlyTheYearsZeroToNineThousandNineHundredNinetyNineCanBeWritten) {
    const double start = -62167219200;  // 0000-01-01T00:00:00Z
    const double end = 253402300800;    // 10000-01-01T00:00:00Z
    struct Case {
        double seconds;
        const char* text;  // nullptr: not representable
    } cases[] = {
        {start, "0000-01-01T00:00:00.000Z"},
        {end - 0.001, "9999-12-31T23:59:59.999Z"},
        {start - 0.001, nullptr},
        {end, nullptr},
        {1e300, nullptr},
        {-1e300, nullptr},
        {9.3e15, nullptr},  // past the milliseconds a 64-bit integer holds
        {std::numeric_limits<double>::infinity(), nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInternetDateTimeRepresentable(at(c.seconds)), c.text != nullptr) << c.seconds;
        if (c.text) {
            EXPECT_EQ(iso8601InternetDateTime(at(c.seconds)), c.text) << c.seconds;
        }
    }
}

TEST(ISO8601Test, ReadsStampsWithFractionalSecondsInAnyZone) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2024-05-06T07:08:09.123Z", 1714979289.123},
        {"2024-05-06T09:08:09.123+02:00", 1714979289.123},
        {"2024-05-06T01:38:09.123-05:30", 1714979289.123},
        {"1970-01-01T00:00:00.5Z", 0.5},
        {"2000-02-29T12:34:56.000Z", 951827696.0},
        {"2024-05-06T07:08:09.1234567891Z", 1714979289.123456789},
        {"2024-05-06T07:08:09Z", std::nullopt},
        {"2024-05-06T07:08:09.Z", std::nullopt},
        {"2024-05-06T07:08:09.123", std::nullopt},
        {"2024-05-06t07:08:09.123z", std::nullopt},
        {"2024-05-06 07:08:09.123Z", std::nullopt},
        {"2023-02-29T07:08:09.123Z", std::nullopt},
        {"2024-05-06T24:00:00.000Z", std::nullopt},
        {"2024-05-06T07:08:60.000Z", std::nullopt},
        {"2024-05-06T07:08:09.123+0200", std::nullopt},
        {"2024-05-06T07:08:09.123Zx", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseISO8601FractionalInternetDateTime(c.text);
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value()) << c.text;
        if (c.seconds) {
            EXPECT_DOUBLE_EQ(parsed->secondsSince1970(), *c.seconds) << c.text;
        }
    }
    EXPECT_EQ(parseISO8601FractionalInternetDateTime("2024-05-06T07:08:09.123Z"),
              parseISO8601FractionalInternetDateTime("2024-05-06T09:08:09.123+02:00"));
}

TEST(TimeZoneTest, OffsetsFollowTheDatabaseBeforeAndAfterItsLastListedTransition) {
    struct Case {
        const char* zone;
        double seconds;
        int offset;
    } cases[] = {
        {"Europe/Berlin", 1705276800, 3600},          // 2024-01-15
        {"Europe/Berlin", 1719792000, 7200},          // 2024-07-01
        {"Europe/Berlin", 1711846799, 3600},          // 2024-03-31 00:59:59Z, one second before the change
        {"Europe/Berlin", 1711846800, 7200},          // 2024-03-31 01:00:00Z
        {"Europe/Berlin", 2540246400, 7200},          // 2050-07-01: from the rule text at the file's end
        {"Europe/Berlin", 2524608000, 3600},          // 2050-01-01
        {"America/New_York", 2540246400, -4 * 3600},  // 2050-07-01
        {"Asia/Kolkata", 1714521600, 19800},          // 2024-05-01
        {"UTC", 1714521600, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zone(c.zone).secondsFromGMT(at(c.seconds)), c.offset) << c.zone << " " << c.seconds;
    EXPECT_EQ(TimeZone::utc().secondsFromGMT(at(1719792000)), 0);
}

// Rules whose changes lie across New Year from the local standard day they fall on.
TEST(TimeZoneTest, RuleTextChangesThatFallInTheYearBeforeOrAfterTakeEffectAtTheirInstant) {
    struct Case {
        const char* rule;
        const char* change;
        int before, after;
    } cases[] = {
        {"STD-2DST,M12.5.0/25,M2.1.0", "1972-12-31T23:00:00.000Z", 7200, 10800},  // starts 1973-01-01 01:00
        {"STD-2DST,M12.5.0/25,M2.1.0", "1973-02-03T23:00:00.000Z", 10800, 7200},
        {"STD-1DST,M10.5.0,J1/0:30", "1970-10-25T01:00:00.000Z", 3600, 7200},
        {"STD-1DST,M10.5.0,J1/0:30", "1970-12-31T22:30:00.000Z", 7200, 3600},  // ends 1971-01-01 00:30
        {"STD2DST,M1.1.0/-25,M12.5.0/25", "1977-12-26T02:00:00.000Z", -3600, -7200},
        {"STD2DST,M1.1.0/-25,M12.5.0/25", "1977-12-31T01:00:00.000Z", -7200, -3600},  // 1978's start
        {"STD2DST,M1.1.0/-25,M12.5.0/25", "1973-01-01T02:00:00.000Z", -3600, -7200},  // 1972's end
    };
    for (const auto& c : cases) {
        const testing::ScopedEnvironment tz("TZ", c.rule);
        const auto zone = TimeZone::current();
        const auto change = *parseISO8601FractionalInternetDateTime(c.change);
        EXPECT_EQ(zone.secondsFromGMT(change.addingSeconds(-1)), c.before) << c.rule << " " << c.change;
        EXPECT_EQ(zone.secondsFromGMT(change), c.after) << c.rule << " " << c.change;
        EXPECT_EQ(zone.secondsFromGMT(change.addingSeconds(1)), c.after) << c.rule << " " << c.change;
    }
}

TEST(TimeZoneTest, StartOfDayIsLocalMidnightAndSkipsAGapToTheFirstInstantOfTheDay) {
    struct Case {
        const char* zone;
        double seconds;
        int daysAfter;
        const char* start;
    } cases[] = {
        {"Europe/Berlin", 1711886400, 0, "2024-03-30T23:00:00.000Z"},  // 2024-03-31 12:00Z, a 23-hour day
        {"Europe/Berlin", 1711886400, 1, "2024-03-31T22:00:00.000Z"},
        {"Europe/Berlin", 1711839600, 0, "2024-03-30T23:00:00.000Z"},  // exactly at local midnight
        {"Europe/Berlin", 1730030400, 0, "2024-10-26T22:00:00.000Z"},  // 2024-10-27 12:00Z, a 25-hour day
        {"Europe/Berlin", 1730030400, 1, "2024-10-27T23:00:00.000Z"},
        {"Europe/Berlin", 1730030400, -1, "2024-10-25T22:00:00.000Z"},
        {"Asia/Kolkata", 1714521600, 0, "2024-04-30T18:30:00.000Z"},    // 2024-05-01 00:00Z is 05:30 local
        {"America/Havana", 1710079200, 0, "2024-03-10T05:00:00.000Z"},  // midnight skipped: the day starts at 01:00
        {"UTC", 1714521600.75, 0, "2024-05-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso8601InternetDateTime(zone(c.zone).startOfDay(at(c.seconds), c.daysAfter)), c.start)
            << c.zone << " " << c.seconds << " +" << c.daysAfter;
    }
}

// The zone of a POSIX rule text, as TZ gives it.
TimeZone ruleZone(const char* rule) {
    const testing::ScopedEnvironment tz("TZ", rule);
    return TimeZone::current();
}

// The local calendar day of an instant, in days since 1970.
std::int64_t localDay(const TimeZone& zone, double seconds) {
    return static_cast<std::int64_t>(std::floor((seconds + zone.secondsFromGMT(at(seconds))) / 86400));
}

// Changes at local midnight: a 25-hour day that ends by falling back into itself, a skipped midnight, and a
// rule that falls back at midnight and skips the next one an hour later (the new day begins only then).
TEST(TimeZoneTest, StartOfDayIsTheFirstInstantOfTheDayWhenAChangeFallsOnMidnight) {
    struct Case {
        const char* rule;
        const char* date;
        int daysAfter;
        const char* start;
    } cases[] = {
        {"STD5DST,J1/0,J365/24", "1970-01-01T12:00:00.000Z", 0, "1970-01-01T05:00:00.000Z"},
        {"STD5DST,J1/0,J365/24", "1969-12-31T12:00:00.000Z", 1, "1970-01-01T05:00:00.000Z"},
        {"STD5DST,J1/0,J365/24", "1969-12-31T12:00:00.000Z", 0, "1969-12-31T04:00:00.000Z"},
        {"STD5DST,J1/0,J365/24", "1975-01-01T04:30:00.000Z", 0, "1974-12-31T04:00:00.000Z"},         // 31 Dec, again
        {"BRT3BRST,M10.3.0/0,M2.3.0/0", "2017-10-15T12:00:00.000Z", 0, "2017-10-15T03:00:00.000Z"},  // 01:00
        {"BRT3BRST,M10.3.0/0,M2.3.0/0", "2017-10-14T12:00:00.000Z", 0, "2017-10-14T03:00:00.000Z"},
        {"BRT3BRST,M10.3.0/0,M2.3.0/0", "2018-02-17T12:00:00.000Z", 0, "2018-02-17T02:00:00.000Z"},  // 25 hours
        {"BRT3BRST,M10.3.0/0,M2.3.0/0", "2018-02-18T12:00:00.000Z", 0, "2018-02-18T03:00:00.000Z"},
        {"BRT3BRST,M10.3.0/0,M2.3.0/0", "2018-02-17T12:00:00.000Z", 1, "2018-02-18T03:00:00.000Z"},
        {"STD-1DST,M3.5.0/1,M10.5.0/1", "2024-10-27T12:00:00.000Z", 0, "2024-10-26T22:00:00.000Z"},  // twice
    };
    for (const auto& c : cases) {
        const auto zone = ruleZone(c.rule);
        const auto date = *parseISO8601FractionalInternetDateTime(c.date);
        EXPECT_EQ(iso8601InternetDateTime(zone.startOfDay(date, c.daysAfter)), c.start)
            << c.rule << " " << c.date << " +" << c.daysAfter;
    }
}

// Every day of several years in zones with changes at or near midnight, a skipped day (Apia, December 2011)
// and half-hour changes: the start lies in the day, the second before it does not, nor does any earlier
// instant (sampled each quarter of an hour over the day and a half before).
TEST(TimeZoneTest, StartOfDayIsTheDaysFirstInstantInEveryDayOfZonesWithChangesAroundMidnight) {
    std::vector<std::pair<TimeZone, std::pair<double, double>>> zones;
    const std::pair<double, double> years2010To2019{1262304000, 1577836800};
    for (const char* name : {"Europe/Berlin", "America/Havana", "America/Sao_Paulo", "America/Santiago", "Pacific/Apia",
                             "Australia/Lord_Howe"}) {
        zones.emplace_back(zone(name), years2010To2019);
    }
    const std::pair<double, double> years1969To1975{-31536000, 189302400};
    for (const char* rule : {"STD5DST,J1/0,J365/24", "BRT3BRST,M10.3.0/0,M2.3.0/0", "STD-1DST,M3.5.0/1,M10.5.0/1",
                             "STD2DST,M1.1.0/-25,M12.5.0/25"}) {
        zones.emplace_back(ruleZone(rule), years1969To1975);
    }
    for (const auto& [zone, range] : zones) {
        for (double seconds = range.first; seconds < range.second; seconds += 43200) {
            const auto day = localDay(zone, seconds);
            const double start = zone.startOfDay(at(seconds)).secondsSince1970();
            ASSERT_EQ(localDay(zone, start), day) << zone.identifier() << " " << seconds;
            ASSERT_LT(localDay(zone, start - 1), day) << zone.identifier() << " " << seconds;
            for (double earlier = start - 1; earlier > start - 129600; earlier -= 900) {
                ASSERT_LT(localDay(zone, earlier), day) << zone.identifier() << " " << seconds << " " << earlier;
            }
        }
    }
}

TEST(TimeZoneTest, NamesOutsideTheDatabaseAndFilesThatAreNotZonesGiveNothing) {
    for (const char* name : {"", "Europe/Nowhere", "../../etc/passwd", "/usr/share/zoneinfo/UTC", "Europe/./Berlin",
                             "Europe", "Europe/Berlin\n"}) {
        EXPECT_FALSE(TimeZone::named(name)) << name;
    }
    testing::TemporaryFolder folder;
    auto file = folder.path() / "zone";
    std::ofstream(file) << "TZif2 but cut short";
    EXPECT_FALSE(TimeZone::fromFile(file, "cut"));
    EXPECT_EQ(zone("Europe/Berlin").identifier(), "Europe/Berlin");
}

}  // namespace
}  // namespace platform::foundation
