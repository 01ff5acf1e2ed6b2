/*
 * Converts between dates and internet date-time text. Writing splits the milliseconds since 1970
 * into a day number and a time within that day. Reading runs small readers in text order over one
 * shared position: local date and time, fraction, then zone. Each reader moves the position past
 * what it took, and the first that fails ends the parse with nothing.
 */
#include "Platform/Foundation/ISO8601.h"

#include "Platform/Foundation/CivilDate.h"

#include <cstdint>
#include <cstdio>

namespace platform::foundation {

std::string iso8601InternetDateTime(Date date) {
    const std::int64_t milliseconds = date.integerMillisecondsSince1970();
    // Rounding down keeps inDay from going negative before 1970: -1 ms is day -1 with 86,399,999
    // ms left, written as 1969-12-31T23:59:59.999Z.
    const std::int64_t days = civil::floorDiv(milliseconds, 86'400'000);
    const std::int64_t inDay = milliseconds - days * 86'400'000;
    const auto ymd = civil::civilFromDays(days);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(ymd.year),
                  ymd.month, ymd.day, static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
                  static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
    return buffer;
}

bool isInternetDateTimeRepresentable(Date date) {
    // In the milliseconds the writer rounds down, so that the last millisecond of 9999 still counts.
    constexpr double kEarliest = static_cast<double>(civil::daysFromCivil(0, 1, 1)) * 86'400'000;
    constexpr double kEnd = static_cast<double>(civil::daysFromCivil(10000, 1, 1)) * 86'400'000;
    const double milliseconds = date.millisecondsSince1970();
    // Comparisons with NaN are false, so NaN is refused without a test of its own. The end is
    // exclusive, being the first instant of year 10000.
    return milliseconds >= kEarliest && milliseconds < kEnd;
}

}  // namespace platform::foundation

namespace platform::foundation {
namespace {

// Reads `count` decimal digits at `position` and moves past them; nothing when one is not a digit.
std::optional<unsigned> readDigits(std::string_view text, std::size_t& position, std::size_t count) {
    // Checked before any digit is read, so the loop cannot index past the end of the text.
    if (text.size() < position + count) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    position += count;
    return value;
}

// Leaves the position alone on a mismatch, which lets readZone try "Z" first and then look for a
// sign at the same place.
bool readLiteral(std::string_view text, std::size_t& position, char literal) {
    if (position >= text.size() || text[position] != literal) return false;
    ++position;
    return true;
}

// Reads "." and one or more digits as a fraction of a second.
std::optional<double> readFraction(std::string_view text, std::size_t& position) {
    if (!readLiteral(text, position, '.')) return std::nullopt;
    // Up to nine digits count (nanoseconds); further digits are read and dropped.
    const std::size_t start = position;
    std::int64_t digits = 0;
    double scale = 1;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        // Nine digits keep the sum below 1,000,000,000 and the scale a matching power of ten:
        // ".123" gives 123 / 1000.
        if (position - start < 9) {
            digits = digits * 10 + (text[position] - '0');
            scale *= 10;
        }
        ++position;
    }
    // A point with no digit after it is refused.
    if (position == start) return std::nullopt;
    return static_cast<double>(digits) / scale;
}

// Reads "Z" or "+HH:mm" / "-HH:mm" as seconds east of UTC.
std::optional<std::int64_t> readZone(std::string_view text, std::size_t& position) {
    if (readLiteral(text, position, 'Z')) return 0;
    if (position >= text.size() || (text[position] != '+' && text[position] != '-')) return std::nullopt;
    const int sign = text[position++] == '-' ? -1 : 1;
    const auto hours = readDigits(text, position, 2);
    if (!hours || *hours > 23 || !readLiteral(text, position, ':')) return std::nullopt;
    const auto minutes = readDigits(text, position, 2);
    if (!minutes || *minutes > 59) return std::nullopt;
    // The unsigned sum is widened to a signed type before the sign is applied: "-05:30" gives
    // -19,800.
    return sign * static_cast<std::int64_t>(*hours * 3600 + *minutes * 60);
}

// Reads "yyyy-MM-ddTHH:mm:ss" as whole seconds since 1970 in the text's own zone.
std::optional<std::int64_t> readLocalSeconds(std::string_view text, std::size_t& position) {
    const auto year = readDigits(text, position, 4);
    if (!year || !readLiteral(text, position, '-')) return std::nullopt;
    const auto month = readDigits(text, position, 2);
    if (!month || *month < 1 || *month > 12 || !readLiteral(text, position, '-')) return std::nullopt;
    const auto day = readDigits(text, position, 2);
    // The month was checked above, so daysInMonth is asked only about months 1 to 12.
    if (!day || *day < 1 || *day > civil::daysInMonth(*year, *month) || !readLiteral(text, position, 'T'))
        return std::nullopt;
    const auto hour = readDigits(text, position, 2);
    if (!hour || *hour > 23 || !readLiteral(text, position, ':')) return std::nullopt;
    const auto minute = readDigits(text, position, 2);
    if (!minute || *minute > 59 || !readLiteral(text, position, ':')) return std::nullopt;
    const auto second = readDigits(text, position, 2);
    if (!second || *second > 59) return std::nullopt;
    return civil::daysFromCivil(*year, *month, *day) * 86'400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace

std::optional<Date> parseISO8601FractionalInternetDateTime(std::string_view text) {
    std::size_t position = 0;
    const auto local = readLocalSeconds(text, position);
    if (!local) return std::nullopt;
    const auto fraction = readFraction(text, position);
    if (!fraction) return std::nullopt;
    const auto offset = readZone(text, position);
    // Text left over after the zone makes the whole stamp invalid.
    if (!offset || position != text.size()) return std::nullopt;
    // The offset is east of UTC, so it is subtracted: 09:08:09 at "+02:00" is 07:08:09 UTC. The
    // whole seconds are combined as integers, and the fraction joins last.
    return Date::fromSecondsSince1970(static_cast<double>(*local - *offset) + *fraction);
}

}  // namespace platform::foundation
