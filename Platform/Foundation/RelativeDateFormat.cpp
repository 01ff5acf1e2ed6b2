/*
 * Writes a date with ICU in one of two ways: within one calendar day of the present, the day's
 * name is joined to a short time; otherwise one formatter writes a medium date and short time
 * together. The day formatters run on the UTC clock and receive instants already shifted by the
 * zone's offset, so ICU never needs the zone's name. Text stays UTF-16 between the steps and
 * becomes UTF-8 at the end. Failures travel as empty text or a missing value, not as exceptions or
 * status codes.
 */
#include "Platform/Foundation/RelativeDateFormat.h"

#include <unicode/udat.h>
#include <unicode/udisplaycontext.h>
#include <unicode/ureldatefmt.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace platform::foundation {

namespace {

// Counted in UTF-16 units. ICU reports a longer text as an overflow error, so it comes out empty
// rather than cut short.
constexpr int32_t kRelativeTextCapacity = 256;

std::string relativeTextUTF8(const UChar* text, int32_t length) {
    // Three bytes per UTF-16 unit always suffice: a single unit takes at most three, and a
    // surrogate pair takes four for its two units.
    std::string result(static_cast<std::size_t>(std::max(length, 0)) * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    // An unpaired surrogate becomes U+FFFD, also three bytes, instead of failing the whole
    // conversion.
    u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &written, text, length, 0xFFFD, nullptr,
                       &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
    return result;
}

std::string relativeFormatLocale(std::string_view locale) {
    std::string id(locale);
    // ICU's own form of a locale id uses underscores: "en-US" becomes "en_US".
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

// The zone's clock reading written as if it were UTC, for formatters that run on the UTC clock.
UDate zoneClockMilliseconds(Date date, const TimeZone& zone) {
    // The offset is the one in force at `date` itself. Two hours ahead of UTC, 12:00 UTC gains
    // 7200 seconds and prints as 14:00.
    return (date.secondsSince1970() + zone.secondsFromGMT(date)) * 1000.0;
}

// `style` date and `timeStyle` time of `date` on the zone's clock; empty on failure.
std::u16string formatDateStyles(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, Date date, const TimeZone& zone,
                            const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style. Both have the same type, so swapped
    // arguments would still compile.
    std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(timeStyle, dateStyle, locale.c_str(), u"UTC", -1, nullptr, 0, &status), &udat_close);
    if (U_FAILURE(status)) return {};
    UChar buffer[kRelativeTextCapacity];
    const int32_t length = udat_format(format.get(), zoneClockMilliseconds(date, zone), buffer, kRelativeTextCapacity, nullptr, &status);
    return U_SUCCESS(status) ? std::u16string(buffer, static_cast<std::size_t>(std::min(length, kRelativeTextCapacity)))
                             : std::u16string();
}

// The calendar days from `now`'s day to `date`'s day in the zone.
long calendarDayOffset(Date date, Date now, const TimeZone& zone) {
    // Rounding absorbs clock changes: midnights 23 hours apart give 0.958 and 25 hours apart give
    // 1.04, both one day. Truncation would turn the first into 0.
    return std::lround(zone.startOfDay(date).secondsSince(zone.startOfDay(now)) / 86400.0);
}

// "Today" and its neighbours, capitalised to begin a sentence; none for other offsets or on failure.
std::optional<std::u16string> relativeDayName(long offset, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URelativeDateTimeFormatter, decltype(&ureldatefmt_close)> format(
        ureldatefmt_open(locale.c_str(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE,
                         &status),
        &ureldatefmt_close);
    // Larger offsets would give phrases such as "in 2 days", so the caller gets no value and
    // writes the full date instead.
    if (U_FAILURE(status) || std::abs(offset) > 1) return std::nullopt;
    UChar buffer[kRelativeTextCapacity];
    const int32_t length =
        ureldatefmt_format(format.get(), static_cast<double>(offset), UDAT_REL_UNIT_DAY, buffer, kRelativeTextCapacity, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return std::u16string(buffer, static_cast<std::size_t>(std::min(length, kRelativeTextCapacity)));
}

std::u16string combineDayAndTime(const std::u16string& day, const std::u16string& time, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URelativeDateTimeFormatter, decltype(&ureldatefmt_close)> format(
        ureldatefmt_open(locale.c_str(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status),
        &ureldatefmt_close);
    if (U_FAILURE(status)) return {};
    UChar buffer[kRelativeTextCapacity];
    const int32_t length = ureldatefmt_combineDateAndTime(format.get(), day.data(), static_cast<int32_t>(day.size()),
                                                          time.data(), static_cast<int32_t>(time.size()), buffer,
                                                          kRelativeTextCapacity, &status);
    return U_SUCCESS(status) ? std::u16string(buffer, static_cast<std::size_t>(std::min(length, kRelativeTextCapacity)))
                             : std::u16string();
}

}  // namespace

std::string formatRelativeMediumDateShortTime(Date date, Date now, const TimeZone& zone, std::string_view locale) {
    // The ICU calls need a NUL-terminated id, which a string_view does not promise.
    const auto id = relativeFormatLocale(locale);
    auto day = relativeDayName(calendarDayOffset(date, now, zone), id);
    std::u16string text = day ? combineDayAndTime(*day, formatDateStyles(UDAT_SHORT, UDAT_NONE, date, zone, id), id)
                              : formatDateStyles(UDAT_SHORT, UDAT_MEDIUM, date, zone, id);
    return relativeTextUTF8(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace platform::foundation
