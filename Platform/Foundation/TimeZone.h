// A time zone of the system's time-zone database (the TZif files under /usr/share/zoneinfo): its offset
// from UTC at any instant, daylight-saving time included, and the first instant of a local calendar day.
//
// Each zone is read from its own file into an immutable table, so any number of zones can be used at
// once without touching the process's TZ setting or the C library's shared local-time state. Instants
// after the file's last transition follow the rule text at the file's end (POSIX TZ form).
//
// Thread safety: a value type over immutable shared data; any thread.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

namespace timezone_detail {
struct ZoneRules;
}

class PLATFORM_FOUNDATION_EXPORT TimeZone {
public:
    // The zone "Area/Location" of the database ("Europe/Berlin", "UTC"). Nothing when the name is not
    // a relative path of letters, digits, "_", "+", "-" and "/" without a "." segment, or its file is
    // missing or not a TZif file.
    static std::optional<TimeZone> named(std::string_view identifier);
    // The zone of a TZif file; nothing when it cannot be read.
    static std::optional<TimeZone> fromFile(const std::filesystem::path& file, std::string identifier);
    static TimeZone utc();
    // The machine's zone: the zone named by the TZ environment variable (a database name, optionally
    // after ":", or a POSIX rule text such as "CET-1CEST,M3.5.0,M10.5.0/3"), else /etc/localtime, else
    // UTC. Read afresh on every call.
    static TimeZone current();

    const std::string& identifier() const { return identifier_; }

    // Seconds to add to UTC to get local time at `date`.
    int secondsFromGMT(Date date) const;

    // The first instant of the local calendar day that lies `daysAfter` days after the day of `date`
    // (0: that day itself): the earliest instant whose local date is that day. Normally local midnight; when
    // a clock change skips midnight, the instant the day begins after the change; when midnight occurs
    // twice, the earlier one.
    Date startOfDay(Date date, int daysAfter = 0) const;

private:
    using Rules = timezone_detail::ZoneRules;
    TimeZone(std::string identifier, std::shared_ptr<const Rules> rules)
        : identifier_(std::move(identifier)), rules_(std::move(rules)) {}

    std::string identifier_;
    std::shared_ptr<const Rules> rules_;
};

}  // namespace platform::foundation
