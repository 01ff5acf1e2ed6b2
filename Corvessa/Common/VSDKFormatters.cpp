/*
 * Writes dates in local time, parses HTTP dates with its own reader, and writes byte counts in
 * decimal units. The parser moves one cursor over the text, field by field in fixed order, and the
 * first mismatch ends it with nothing. Once the text is used up, the ranges are checked, and a day
 * count, the time of day and the zone offset are combined into seconds since 1970.
 */
#include "Corvessa/Common/VSDKFormatters.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace corvessa {

using platform::foundation::Date;

namespace {

// Broken-down local time of `date` and its milliseconds (truncated).
std::tm localParts(Date date, int* milliseconds) {
    double seconds = date.secondsSince1970();
    // floor, not truncation, keeps the milliseconds from going negative before 1970: -0.25 splits
    // into -1 and 750 ms.
    double whole = std::floor(seconds);
    if (milliseconds) *milliseconds = static_cast<int>((seconds - whole) * 1000.0);
    std::time_t t = static_cast<std::time_t>(whole);
    std::tm parts{};
    // localtime_r fills the caller's struct, where localtime would share one buffer between
    // threads.
    localtime_r(&t, &parts);
    return parts;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    year -= month <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 makes the division round down for
    // negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Days since 1 March, with March as month 0. For 21 October the month is 7, and (153 * 7 + 2)
    // / 5 + 21 - 1 = 234.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 the year becomes
    // 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table.
int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Reads a fixed-width text parser's pieces from the front of `text`.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }

    // A failed match leaves the cursor where it was, which lets readOffset try an optional colon.
    // Near the end substr returns a shorter piece, which simply compares unequal.
    bool literal(std::string_view expected) {
        if (text_.substr(pos_, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }

    // One of `names` (ASCII, any letter case); returns its index.
    template <std::size_t N>
    std::optional<int> name(const std::array<std::string_view, N>& names) {
        for (std::size_t i = 0; i < N; ++i) {
            std::string_view candidate = names[i];
            // This test keeps the comparison below from reading past the end of the text.
            if (text_.size() - pos_ < candidate.size()) continue;
            bool equal = true;
            for (std::size_t k = 0; k < candidate.size(); ++k) {
                if (std::tolower(static_cast<unsigned char>(text_[pos_ + k])) !=
                    std::tolower(static_cast<unsigned char>(candidate[k]))) {
                    equal = false;
                    break;
                }
            }
            if (equal) {
                pos_ += candidate.size();
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }

    // Between `minDigits` and `maxDigits` ASCII digits.
    std::optional<int> number(std::size_t minDigits, std::size_t maxDigits) {
        // Digits beyond `maxDigits` stay unread for the next step to reject: in "20155 " a
        // four-digit year leaves "5" where a blank is expected. The small limits passed by the
        // callers also keep `value` from overflowing.
        std::size_t start = pos_;
        int value = 0;
        while (pos_ < text_.size() && pos_ - start < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (pos_ - start < minDigits) {
            // Too few digits: the cursor goes back, so a failed read consumes nothing.
            pos_ = start;
            return std::nullopt;
        }
        return value;
    }

    std::optional<char> oneOf(std::string_view characters) {
        if (atEnd() || characters.find(text_[pos_]) == std::string_view::npos) return std::nullopt;
        return text_[pos_++];
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

constexpr std::array<std::string_view, 7> kDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// The order matters: a name's index plus one is its month number.
constexpr std::array<std::string_view, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Longest names first, so "UTC" is not read as "UT".
constexpr std::array<std::string_view, 3> kZoneNames{"GMT", "UTC", "UT"};

// "+hh", "+hhmm" or "+hh:mm" after the zone name, in seconds east of UTC; 0 when there is none.
std::optional<int> readOffset(Reader& reader) {
    // "+0530" gives 5 * 3600 + 30 * 60 = 19800, and "-08" gives -28800. Hours are read greedily,
    // so "+530" is taken as 53 hours and refused.
    if (reader.atEnd()) return 0;
    auto sign = reader.oneOf("+-");
    if (!sign) return std::nullopt;
    auto hours = reader.number(1, 2);
    if (!hours || *hours > 14) return std::nullopt;
    int minutes = 0;
    if (!reader.atEnd()) {
        // The result is ignored because the colon is optional; after it, two minute digits are
        // still required.
        reader.literal(":");
        auto parsed = reader.number(2, 2);
        if (!parsed || *parsed > 59) return std::nullopt;
        minutes = *parsed;
    }
    int offset = *hours * 3600 + minutes * 60;
    return *sign == '-' ? -offset : offset;
}

std::string trimmedDecimal(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // Only digits after a decimal point may be dropped; without this test "100" would shrink to
    // "1". "1.50" becomes "1.5" and "2.00" becomes "2".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

std::string VSDKFormatters::time(Date date) {
    std::tm parts = localParts(date, nullptr);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

std::string VSDKFormatters::dateTime(Date date) {
    int milliseconds = 0;
    std::tm parts = localParts(date, &milliseconds);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, milliseconds);
    return buffer;
}

std::optional<Date> VSDKFormatters::parseExpiresHeader(std::string_view text) {
    Reader reader(text);
    // The weekday only has to be a known name; its index is not used further.
    if (!reader.name(kDayNames) || !reader.literal(", ")) return std::nullopt;
    auto day = reader.number(1, 2);
    if (!day || !reader.literal(" ")) return std::nullopt;
    auto month = reader.name(kMonthNames);
    if (!month || !reader.literal(" ")) return std::nullopt;
    auto year = reader.number(4, 4);
    if (!year || !reader.literal(" ")) return std::nullopt;
    auto hour = reader.number(2, 2);
    if (!hour || !reader.literal(":")) return std::nullopt;
    auto minute = reader.number(2, 2);
    if (!minute || !reader.literal(":")) return std::nullopt;
    auto second = reader.number(2, 2);
    if (!second || !reader.literal(" ")) return std::nullopt;
    if (!reader.name(kZoneNames)) return std::nullopt;
    auto offset = readOffset(reader);
    if (!offset || !reader.atEnd()) return std::nullopt;

    int monthNumber = *month + 1;
    // The day is checked against the month and year, so 29 Feb 2023 gives nothing and 29 Feb 2024
    // passes. This must precede daysFromCivil, which does no checking of its own.
    if (*day < 1 || *day > daysInMonth(*year, monthNumber) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    std::int64_t days = daysFromCivil(*year, static_cast<unsigned>(monthNumber), static_cast<unsigned>(*day));
    // A zone east of UTC is ahead of it, hence the subtraction: 07:28:00 GMT+0200 is 05:28:00 UTC.
    double seconds = static_cast<double>(days) * 86400.0 + *hour * 3600 + *minute * 60 + *second - *offset;
    return Date::fromSecondsSince1970(seconds);
}

std::string VSDKFormatters::byteCount(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    if (bytes == 1 || bytes == -1) return std::to_string(bytes) + " byte";
    // Taken as a double, because negating the smallest int64 would overflow.
    double magnitude = std::fabs(static_cast<double>(bytes));
    if (magnitude < 1000) return std::to_string(bytes) + " bytes";
    static constexpr std::array<std::string_view, 5> kUnits{"KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // The limit is 999.5 and not 1000 because KB are rounded to whole numbers: 999600 bytes would
    // print as "1000 KB", but move on to 0.9996 and print as "1 MB". Values past the last unit
    // stay in PB.
    while (std::fabs(value) >= 999.5 && unit + 1 < kUnits.size()) {
        value /= 1000.0;
        ++unit;
    }
    // KB get no decimals, MB one and larger units two: 1540000 bytes give "1.5 MB", 2250000000
    // give "2.25 GB".
    int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    return trimmedDecimal(value, decimals) + " " + std::string(kUnits[unit]);
}

std::string sizeInfo(std::string_view text) {
    return VSDKFormatters::byteCount(static_cast<std::int64_t>(text.size()));
}

}  // namespace corvessa
