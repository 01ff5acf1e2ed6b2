// A point in time, as seconds since 1 January 1970 UTC with a fraction.
//
// Records that store dates as JSON use milliseconds since 1970 (fraction kept); a few use the 2001
// reference epoch. Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Export.h"

#include <compare>
#include <cstdint>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT Date {
public:
    // Seconds between 1970-01-01 and the 2001-01-01 reference date.
    static constexpr double kReferenceDateOffset = 978307200.0;

    constexpr Date() = default;

    static constexpr Date fromSecondsSince1970(double seconds) { return Date(seconds); }
    static constexpr Date fromMillisecondsSince1970(double milliseconds) { return Date(milliseconds / 1000.0); }
    static constexpr Date fromSecondsSinceReferenceDate(double seconds) { return Date(seconds + kReferenceDateOffset); }

    constexpr double secondsSince1970() const { return seconds_; }
    constexpr double millisecondsSince1970() const { return seconds_ * 1000.0; }
    constexpr double secondsSinceReferenceDate() const { return seconds_ - kReferenceDateOffset; }

    // Whole milliseconds since 1970: the whole millisecond the time lies within a microsecond of (or, far from
    // 1970 where a double's steps are coarser, within a few of them), else the time rounded towards negative
    // infinity. A date made from whole milliseconds gives them back, in every year.
    std::int64_t integerMillisecondsSince1970() const;

    constexpr Date addingSeconds(double seconds) const { return Date(seconds_ + seconds); }
    constexpr double secondsSince(Date other) const { return seconds_ - other.seconds_; }

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

}  // namespace platform::foundation
