/*
 * Keeps the time of the last sync that did not fail as a whole in the cache across runs, and words
 * how the latest sync ended for the screens. recordSync notes the ended sync in memory before it
 * tries the cache, so formatted looks at memory first and calls load only while no sync has ended
 * in this run. Both ways go through relativeText, which joins the day from dayText with the clock
 * time from clockText.
 */
#include "Quintarel/Classes/Presentation/Download/LastSyncTime.h"

#include "Platform/Foundation/CivilDate.h"
#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quintarel {

using platform::foundation::Date;
using platform::foundation::TimeZone;

namespace {

constexpr std::array<const char*, 12> kLastSyncMonthNames = {"January", "February", "March",     "April",
                                                             "May",     "June",     "July",      "August",
                                                             "September", "October", "November", "December"};

// The second modulo brings local times before 1970 into 0..86399: -3600 gives 82800, shown as
// "11:00 PM". Hours 0 and 12 both print as 12.
std::string clockText(std::int64_t localSeconds) {
    const auto secondOfDay = ((localSeconds % 86400) + 86400) % 86400;
    const auto hour = secondOfDay / 3600;
    const auto minute = (secondOfDay % 3600) / 60;
    const auto hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", static_cast<int>(hour12), static_cast<int>(minute),
                  hour < 12 ? "AM" : "PM");
    return text;
}

std::string dayText(Date time, Date now, const TimeZone& zone, std::int64_t localSeconds) {
    const auto today = zone.startOfDay(now);
    // Day bounds come from the zone and include their start but not their end, so midnight itself
    // counts as the new day. A time after today matches neither test and gets its full date.
    if (time.secondsSince(today) >= 0 && time.secondsSince(zone.startOfDay(now, 1)) < 0) return "Today";
    if (time.secondsSince(zone.startOfDay(now, -1)) >= 0 && time.secondsSince(today) < 0) return "Yesterday";
    const auto days = static_cast<std::int64_t>(std::floor(static_cast<double>(localSeconds) / 86400.0));
    const auto civil = platform::foundation::civil::civilFromDays(days);
    return std::string(kLastSyncMonthNames[civil.month - 1]) + " " + std::to_string(civil.day) + ", " +
           std::to_string(civil.year);
}

// "A, B: reason; C: other reason": the types grouped by their reason, in the order each reason first comes.
std::string failedTypesText(const std::vector<std::pair<std::string, std::string>>& failedTypes) {
    // For (A, x), (B, y), (C, x) the groups become (A, C: x) and (B: y), giving "A, C: x; B: y".
    std::vector<std::pair<std::string, std::string>> groups;  // types, reason
    for (const auto& [type, reason] : failedTypes) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.second == reason; });
        if (group == groups.end()) {
            groups.emplace_back(type, reason);
        } else {
            group->first += ", " + type;
        }
    }
    std::string text;
    for (const auto& [types, reason] : groups) text += (text.empty() ? "" : "; ") + types + ": " + reason;
    return text;
}

}  // namespace

LastSyncTime::LastSyncTime(std::shared_ptr<tessaline::Cache> cache, std::shared_ptr<platform::foundation::Clock> clock)
    : cache_(std::move(cache)), clock_(std::move(clock)) {}

std::optional<Date> LastSyncTime::load() const {
    if (!cache_) return std::nullopt;
    const auto data = cache_->load(kCacheKey);
    if (!data || data->size() != sizeof(double)) return std::nullopt;
    std::uint64_t bits = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set all
    // the higher bits.
    for (std::size_t i = 0; i < sizeof bits; ++i) bits |= std::uint64_t(static_cast<unsigned char>((*data)[i])) << (8 * i);
    const auto seconds = std::bit_cast<double>(bits);
    // NaN needs its own test, because comparing it with now is false and would let it through.
    if (std::isnan(seconds) || Date::fromSecondsSince1970(seconds).secondsSince(clock_->now()) > 0) {
        cache_->remove(kCacheKey);
        return std::nullopt;
    }
    return Date::fromSecondsSince1970(seconds);
}

bool LastSyncTime::save() const {
    if (!cache_) return false;
    const auto bits = std::bit_cast<std::uint64_t>(clock_->now().secondsSince1970());
    std::string data(sizeof bits, '\0');
    for (std::size_t i = 0; i < sizeof bits; ++i) data[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return cache_->save(data, kCacheKey);
}

bool LastSyncTime::recordSync(Outcome outcome) {
    const bool failed = outcome.failure.has_value();
    lastSync_ = EndedSync{clock_->now(), std::move(outcome)};
    // A failed sync stops before save(), so the stored time of an earlier one stays for the next
    // run.
    return !failed && save();
}

std::string LastSyncTime::formatted(const TimeZone& zone) const {
    if (lastSync_) {
        const auto when = relativeText(lastSync_->time, clock_->now(), zone);
        const auto& outcome = lastSync_->outcome;
        // A failure of the whole sync hides any failed types noted with it.
        if (outcome.failure) return localizedWithFormat("LAST_SYNC_FAILED", {when, *outcome.failure});
        if (!outcome.failedTypes.empty())
            return localizedWithFormat("LAST_SYNC_INCOMPLETE", {when, failedTypesText(outcome.failedTypes)});
        return localizedWithFormat("LAST_SYNC_TIME", {when});
    }
    const auto time = load();
    if (!time) return "";
    return localizedWithFormat("LAST_SYNC_TIME", {relativeText(*time, clock_->now(), zone)});
}

std::string LastSyncTime::relativeText(Date time, Date now, const TimeZone& zone) {
    // The zone offset is the one in force at `time`, not at now, so a time from the other side of
    // a clock change keeps its own wall-clock hour.
    const auto localSeconds =
        static_cast<std::int64_t>(std::floor(time.secondsSince1970())) + zone.secondsFromGMT(time);
    auto text = dayText(time, now, zone, localSeconds) + " at " + clockText(localSeconds);
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace quintarel
