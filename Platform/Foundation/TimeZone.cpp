#include "Platform/Foundation/TimeZone.h"

#include "Platform/Foundation/CivilDate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

namespace platform::foundation {

namespace timezone_detail {

// When daylight-saving time starts or ends in a year, as a POSIX TZ rule gives it.
struct TransitionDay {
    enum class Kind { julianNoLeap, zeroBasedDay, monthWeekDay } kind = Kind::monthWeekDay;
    int day = 0;               // Jn: 1...365; n: 0...365; M: day of the week 0...6 (Sunday 0)
    int month = 0;             // M only
    int week = 0;              // M only: 1...5 (5: the last)
    std::int64_t time = 7200;  // seconds after local midnight, may be negative or beyond a day
};

// A POSIX TZ rule: a standard offset and, optionally, a daylight-saving offset with its two days.
struct PosixRule {
    int standardOffset = 0;  // seconds east of UTC
    bool hasDaylight = false;
    int daylightOffset = 0;
    TransitionDay start;
    TransitionDay end;
};

struct ZoneRules {
    std::vector<std::int64_t> transitions;  // UTC seconds, ascending
    std::vector<int> offsetsAfter;          // offset in force from each transition on
    int initialOffset = 0;                  // before the first transition
    std::optional<PosixRule> footer;        // after the last transition
};

}  // namespace timezone_detail

namespace {

using timezone_detail::PosixRule;
using timezone_detail::TransitionDay;
using timezone_detail::ZoneRules;

constexpr const char* kDatabaseFolder = "/usr/share/zoneinfo";
constexpr std::int64_t kSecondsPerDay = 86400;

// ---- POSIX TZ rule text ----

class RuleReader {
public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool peekSignOrDigit() const {
        return pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-' || isDigit(text_[pos_]));
    }
    bool take(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }

    // A zone abbreviation: three or more letters, or "<...>" with letters, digits, "+" and "-".
    bool name() {
        if (take('<')) {
            auto close = text_.find('>', pos_);
            if (close == std::string_view::npos || close - pos_ < 3) return false;
            pos_ = close + 1;
            return true;
        }
        std::size_t start = pos_;
        while (pos_ < text_.size() && isLetter(text_[pos_])) ++pos_;
        return pos_ - start >= 3;
    }

    // [+-]hh[:mm[:ss]] as seconds, hours at most `maxHours`.
    std::optional<std::int64_t> duration(int maxHours) {
        int sign = take('-') ? -1 : (take('+'), 1);
        auto hours = number(1, 3);
        if (!hours || *hours > maxHours) return std::nullopt;
        std::int64_t seconds = *hours * 3600;
        for (int unit : {60, 1}) {
            if (!take(':')) break;
            auto part = number(2, 2);
            if (!part || *part > 59) return std::nullopt;
            seconds += *part * unit;
        }
        return sign * seconds;
    }

    std::optional<int> number(std::size_t minDigits, std::size_t maxDigits) {
        std::size_t start = pos_;
        int value = 0;
        while (pos_ < text_.size() && pos_ - start < maxDigits && isDigit(text_[pos_])) {
            value = value * 10 + (text_[pos_++] - '0');
        }
        if (pos_ - start < minDigits) return std::nullopt;
        return value;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<TransitionDay> readTransitionDay(RuleReader& reader) {
    TransitionDay day;
    if (reader.take('J')) {
        auto n = reader.number(1, 3);
        if (!n || *n < 1 || *n > 365) return std::nullopt;
        day.kind = TransitionDay::Kind::julianNoLeap;
        day.day = *n;
    } else if (reader.take('M')) {
        // Plain ints with out-of-range fallbacks: optimised g++ 12 builds misreport optionals here.
        const int month = reader.number(1, 2).value_or(0);
        const int week = reader.take('.') ? reader.number(1, 1).value_or(0) : 0;
        const int weekday = reader.take('.') ? reader.number(1, 1).value_or(-1) : -1;
        if (month < 1 || month > 12 || week < 1 || week > 5 || weekday < 0 || weekday > 6) return std::nullopt;
        day = {TransitionDay::Kind::monthWeekDay, weekday, month, week};
    } else {
        auto n = reader.number(1, 3);
        if (!n || *n > 365) return std::nullopt;
        day.kind = TransitionDay::Kind::zeroBasedDay;
        day.day = *n;
    }
    if (reader.take('/')) {
        auto time = reader.duration(167);
        if (!time) return std::nullopt;
        day.time = *time;
    }
    return day;
}

// "std offset [dst [offset] [,start[/time],end[/time]]]"; POSIX offsets count west of UTC.
std::optional<PosixRule> parsePosixRule(std::string_view text) {
    RuleReader reader(text);
    PosixRule rule;
    if (!reader.name()) return std::nullopt;
    auto standard = reader.duration(24);
    if (!standard) return std::nullopt;
    rule.standardOffset = static_cast<int>(-*standard);
    if (reader.atEnd()) return rule;
    if (!reader.name()) return std::nullopt;
    rule.hasDaylight = true;
    rule.daylightOffset = rule.standardOffset + 3600;
    if (reader.peekSignOrDigit()) {
        auto daylight = reader.duration(24);
        if (!daylight) return std::nullopt;
        rule.daylightOffset = static_cast<int>(-*daylight);
    }
    if (reader.atEnd()) {  // the rules' historical default: second Sunday of March to first of November
        rule.start = {TransitionDay::Kind::monthWeekDay, 0, 3, 2};
        rule.end = {TransitionDay::Kind::monthWeekDay, 0, 11, 1};
        return rule;
    }
    if (!reader.take(',')) return std::nullopt;
    auto start = readTransitionDay(reader);
    auto end = reader.take(',') ? readTransitionDay(reader) : std::nullopt;
    if (!start || !end || !reader.atEnd()) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

// Local seconds (in the offset the rule's time is given in) of a transition in `year`.
std::int64_t transitionLocalSeconds(std::int64_t year, const TransitionDay& day) {
    const std::int64_t newYear = civil::daysFromCivil(year, 1, 1);
    std::int64_t days = 0;
    switch (day.kind) {
        case TransitionDay::Kind::julianNoLeap:
            days = newYear + day.day - 1 + (civil::isLeapYear(year) && day.day >= 60 ? 1 : 0);
            break;
        case TransitionDay::Kind::zeroBasedDay: days = newYear + day.day; break;
        case TransitionDay::Kind::monthWeekDay: {
            const auto month = static_cast<unsigned>(day.month);
            const std::int64_t first = civil::daysFromCivil(year, month, 1);
            days = first + (day.day - static_cast<int>(civil::weekday(first)) + 7) % 7 + (day.week - 1) * 7;
            while (days - first >= civil::daysInMonth(year, month)) days -= 7;
            break;
        }
    }
    return days * kSecondsPerDay + day.time;
}

// A transition's time may lie a week before or after its day, so a change of the year before or after the
// instant's own can be the one in force. Of the rule's changes in the three years around the instant, the
// latest at or before it decides (of two at once, the one later in the rule's order); before all of them,
// the offset is the one the first change leaves.
int posixOffsetAt(const PosixRule& rule, std::int64_t utc) {
    if (!rule.hasDaylight) return rule.standardOffset;
    struct Change {
        std::int64_t at;
        int offsetAfter;
    };
    std::array<Change, 6> changes;
    const auto year = civil::civilFromDays(civil::floorDiv(utc + rule.standardOffset, kSecondsPerDay)).year;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto y = year - 1 + static_cast<std::int64_t>(i);
        changes[2 * i] = {transitionLocalSeconds(y, rule.start) - rule.standardOffset, rule.daylightOffset};
        changes[2 * i + 1] = {transitionLocalSeconds(y, rule.end) - rule.daylightOffset, rule.standardOffset};
    }
    const Change* inForce = nullptr;
    const Change* first = &changes.front();
    for (const auto& change : changes) {
        if (change.at <= utc && (!inForce || change.at >= inForce->at)) inForce = &change;
        if (change.at < first->at) first = &change;
    }
    if (inForce) return inForce->offsetAfter;
    return first->offsetAfter == rule.daylightOffset ? rule.standardOffset : rule.daylightOffset;
}

// ---- TZif files (RFC 8536) ----

class ByteReader {
public:
    explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}

    bool has(std::size_t count) const { return bytes_.size() - pos_ >= count; }
    std::size_t position() const { return pos_; }
    void skip(std::size_t count) { pos_ += count; }
    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[pos_ + at]); }

    // A big-endian signed integer of `size` bytes (4 or 8). REQUIRES: has(size).
    std::int64_t integer(std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = (value << 8) | byte(i);
        pos_ += size;
        if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return static_cast<std::int64_t>(value);
    }

    std::string_view rest() const { return std::string_view(bytes_).substr(pos_); }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

struct TZifCounts {
    std::size_t isUT, isStd, leap, time, type, chars;
};

std::optional<std::pair<char, TZifCounts>> readHeader(ByteReader& reader) {
    if (!reader.has(44) || reader.rest().substr(0, 4) != "TZif") return std::nullopt;
    const char version = static_cast<char>(reader.byte(4));
    reader.skip(20);
    std::size_t counts[6];
    for (auto& count : counts) {
        auto value = reader.integer(4);
        if (value < 0 || value > 100'000) return std::nullopt;
        count = static_cast<std::size_t>(value);
    }
    if (counts[4] == 0) return std::nullopt;
    return std::make_pair(version, TZifCounts{counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]});
}

std::size_t dataBlockSize(const TZifCounts& counts, std::size_t timeSize) {
    return counts.time * (timeSize + 1) + counts.type * 6 + counts.chars + counts.leap * (timeSize + 4) + counts.isStd +
           counts.isUT;
}

std::optional<ZoneRules> readDataBlock(ByteReader& reader, const TZifCounts& counts, std::size_t timeSize) {
    if (!reader.has(dataBlockSize(counts, timeSize))) return std::nullopt;
    ZoneRules rules;
    for (std::size_t i = 0; i < counts.time; ++i) rules.transitions.push_back(reader.integer(timeSize));
    std::vector<std::size_t> typeIndexes;
    for (std::size_t i = 0; i < counts.time; ++i) {
        typeIndexes.push_back(reader.byte(0));
        reader.skip(1);
    }
    std::vector<int> typeOffsets;
    for (std::size_t i = 0; i < counts.type; ++i) {
        typeOffsets.push_back(static_cast<int>(reader.integer(4)));
        reader.skip(2);
    }
    reader.skip(counts.chars + counts.leap * (timeSize + 4) + counts.isStd + counts.isUT);
    for (auto index : typeIndexes) {
        if (index >= typeOffsets.size()) return std::nullopt;
        rules.offsetsAfter.push_back(typeOffsets[index]);
    }
    if (!std::is_sorted(rules.transitions.begin(), rules.transitions.end())) return std::nullopt;
    rules.initialOffset = typeOffsets[0];
    return rules;
}

std::optional<ZoneRules> parseTZif(const std::string& bytes) {
    ByteReader reader(bytes);
    auto header = readHeader(reader);
    if (!header) return std::nullopt;
    if (header->first == '\0') return readDataBlock(reader, header->second, 4);
    if (!reader.has(dataBlockSize(header->second, 4))) return std::nullopt;
    reader.skip(dataBlockSize(header->second, 4));
    auto header64 = readHeader(reader);
    if (!header64) return std::nullopt;
    auto rules = readDataBlock(reader, header64->second, 8);
    if (!rules) return std::nullopt;
    auto footer = reader.rest();
    if (footer.size() >= 2 && footer.front() == '\n') {
        auto close = footer.find('\n', 1);
        auto text = footer.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        if (!text.empty()) rules->footer = parsePosixRule(text);
    }
    return rules;
}

// The bytes of a regular file of at most 1 MiB (zone files are a few KiB).
std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || !std::filesystem::is_regular_file(file, error) || size > (1u << 20)) return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) return std::nullopt;
    return bytes;
}

bool isDatabaseName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.size() > 255) return false;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '+' || c == '-' || c == '/' || c == '.';
        if (!allowed) return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = std::min(name.find('/', start), name.size());
        auto segment = name.substr(start, end - start);
        if (segment.empty() || segment.front() == '.') return false;
        start = end + 1;
    }
    return true;
}

// The database name of /etc/localtime's target ("Europe/Berlin"), else "localtime".
std::string localtimeIdentifier(const std::filesystem::path& link) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(link, error).string();
    auto at = target.find("zoneinfo/");
    if (error || at == std::string::npos) return "localtime";
    return target.substr(at + 9);
}

// The instants in (from, to), ascending, at which the offset may change: the table's transitions and the
// rule text's changes, with the starts of the rule's years (where posixOffsetAt turns to other years'
// changes). Between two of them the offset is the same at every instant.
std::vector<std::int64_t> offsetChangesBetween(const ZoneRules& rules, std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> changes(std::upper_bound(rules.transitions.begin(), rules.transitions.end(), from),
                                      std::lower_bound(rules.transitions.begin(), rules.transitions.end(), to));
    if (!rules.footer || !rules.footer->hasDaylight) return changes;
    const PosixRule& rule = *rules.footer;
    const auto yearOf = [&](std::int64_t utc) {
        return civil::civilFromDays(civil::floorDiv(utc + rule.standardOffset, kSecondsPerDay)).year;
    };
    for (auto year = yearOf(from) - 1; year <= yearOf(to) + 1; ++year) {
        const std::int64_t candidates[] = {civil::daysFromCivil(year, 1, 1) * kSecondsPerDay - rule.standardOffset,
                                           transitionLocalSeconds(year, rule.start) - rule.standardOffset,
                                           transitionLocalSeconds(year, rule.end) - rule.daylightOffset};
        for (const auto at : candidates) {
            if (at > from && at < to) changes.push_back(at);
        }
    }
    std::sort(changes.begin(), changes.end());
    return changes;
}

}  // namespace

std::optional<TimeZone> TimeZone::fromFile(const std::filesystem::path& file, std::string identifier) {
    auto bytes = readFile(file);
    if (!bytes) return std::nullopt;
    auto rules = parseTZif(*bytes);
    if (!rules) return std::nullopt;
    return TimeZone(std::move(identifier), std::make_shared<const Rules>(std::move(*rules)));
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    if (!isDatabaseName(identifier)) return std::nullopt;
    return fromFile(std::filesystem::path(kDatabaseFolder) / std::string(identifier), std::string(identifier));
}

TimeZone TimeZone::utc() {
    static const auto* rules = new std::shared_ptr<const Rules>(std::make_shared<const Rules>());  // never destroyed
    return TimeZone("UTC", *rules);
}

TimeZone TimeZone::current() {
    if (const char* variable = std::getenv("TZ"); variable != nullptr && *variable != '\0') {
        std::string_view text(variable);
        if (text.front() == ':') text.remove_prefix(1);
        if (auto zone = named(text)) return *zone;
        if (auto rule = parsePosixRule(text)) {
            Rules rules;
            rules.footer = rule;
            return TimeZone(std::string(text), std::make_shared<const Rules>(std::move(rules)));
        }
        return utc();
    }
    const std::filesystem::path localtime = "/etc/localtime";
    if (auto zone = fromFile(localtime, localtimeIdentifier(localtime))) return *zone;
    return utc();
}

int TimeZone::secondsFromGMT(Date date) const {
    const auto seconds = static_cast<std::int64_t>(std::floor(date.secondsSince1970()));
    const auto& rules = *rules_;
    auto after = std::upper_bound(rules.transitions.begin(), rules.transitions.end(), seconds);
    if (after == rules.transitions.end() && rules.footer) return posixOffsetAt(*rules.footer, seconds);
    if (after == rules.transitions.begin()) return rules.initialOffset;
    return rules.offsetsAfter[static_cast<std::size_t>(after - rules.transitions.begin() - 1)];
}

Date TimeZone::startOfDay(Date date, int daysAfter) const {
    auto offsetAt = [this](std::int64_t utc) { return secondsFromGMT(Date::fromSecondsSince1970(double(utc))); };
    const auto seconds = static_cast<std::int64_t>(std::floor(date.secondsSince1970()));
    // The day's local midnight, in seconds of the local clock.
    const std::int64_t midnight =
        (civil::floorDiv(seconds + offsetAt(seconds), kSecondsPerDay) + daysAfter) * kSecondsPerDay;
    // Offsets lie within a day of UTC, so the day's first instant lies within two days of `midnight` taken as
    // a UTC time. Between two changes the local clock runs with the instant: the first stretch whose clock
    // reaches midnight reaches it at the day's first instant (or begins past it, where a change skipped it).
    std::int64_t start = midnight - 2 * kSecondsPerDay;
    for (const std::int64_t change : offsetChangesBetween(*rules_, start, midnight + 2 * kSecondsPerDay)) {
        const std::int64_t first = std::max(start, midnight - offsetAt(start));
        if (first < change) return Date::fromSecondsSince1970(double(first));
        start = change;
    }
    return Date::fromSecondsSince1970(double(std::max(start, midnight - offsetAt(start))));
}

}  // namespace platform::foundation
