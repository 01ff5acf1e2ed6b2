#include "Platform/Foundation/DateFormat.h"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace platform::foundation {

namespace {

std::u16string utf16(std::string_view text) {
    std::u16string result(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return result;
}

std::string utf8(const UChar* text, int32_t length) {
    std::string result(static_cast<std::size_t>(std::max(length, 0)) * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &written, text, length, 0xFFFD, nullptr,
                       &status);
    result.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
    return result;
}

struct FormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};
using Format = std::unique_ptr<UDateFormat, FormatCloser>;

// A formatter of `pattern` on the UTC clock; null when ICU refuses the pattern or locale.
Format openFormat(std::string_view pattern, std::string_view locale) {
    const auto pattern16 = utf16(pattern);
    std::string localeId(locale);
    std::replace(localeId.begin(), localeId.end(), '-', '_');
    UErrorCode status = U_ZERO_ERROR;
    Format format(udat_open(UDAT_PATTERN, UDAT_PATTERN, localeId.c_str(), u"UTC", -1, pattern16.data(),
                            static_cast<int32_t>(pattern16.size()), &status));
    return U_SUCCESS(status) ? std::move(format) : nullptr;
}

// This thread's formatter of `pattern` and `locale`, opened once (formatters are costly to open and may
// not be shared between threads); null when ICU refuses them.
UDateFormat* formatter(std::string_view pattern, std::string_view locale) {
    thread_local std::map<std::pair<std::string, std::string>, Format> formats;
    auto key = std::pair(std::string(pattern), std::string(locale));
    auto found = formats.find(key);
    if (found == formats.end()) found = formats.emplace(std::move(key), openFormat(pattern, locale)).first;
    return found->second.get();
}

}  // namespace

std::string formatDate(Date date, std::string_view pattern, const TimeZone& zone, std::string_view locale) {
    UDateFormat* format = formatter(pattern, locale);
    if (!format) return {};
    // The zone's clock reading, written as if it were UTC, in the whole milliseconds the date stands for
    // (the double's milliseconds may lie a round-off below them).
    const double localMilliseconds =
        static_cast<double>(date.integerMillisecondsSince1970()) + zone.secondsFromGMT(date) * 1000.0;
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(format, localMilliseconds, buffer, 256, nullptr, &status);
    return U_SUCCESS(status) ? utf8(buffer, std::min(length, 256)) : std::string();
}

std::optional<Date> parseDate(std::string_view text, std::string_view pattern, std::string_view locale) {
    UDateFormat* format = formatter(pattern, locale);
    if (!format) return std::nullopt;
    udat_setLenient(format, false);
    const auto text16 = utf16(text);
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate parsed =
        udat_parse(format, text16.data(), static_cast<int32_t>(text16.size()), &position, &status);
    if (U_FAILURE(status) || position != static_cast<int32_t>(text16.size())) return std::nullopt;
    return Date::fromMillisecondsSince1970(parsed);
}

}  // namespace platform::foundation
