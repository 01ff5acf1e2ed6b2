/*
 * Lower-cases UTF-8 text, with a direct path for pure ASCII and a path through UTF-16 and ICU for
 * the rest. On the ICU path the text is converted to UTF-16, lower-cased there and converted back.
 * A failed conversion yields an empty string, while a failed lower-casing returns the input
 * unchanged.
 */
#include "Platform/Foundation/UnicodeLowercase.h"

#include <unicode/ustring.h>

#include <algorithm>

namespace platform::foundation {

namespace {

std::u16string utf16ForLowercasing(std::string_view text) {
    std::u16string utf16(text.size(), u'\0');  // UTF-8 never needs more UTF-16 units than bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // `length` receives the units written, which the resize below cuts to. "é" takes two bytes but
    // one unit, so one spare unit is dropped.
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    utf16.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return utf16;
}

std::string utf8FromLowercased(const std::u16string& text) {
    std::string utf8(text.size() * 3, '\0');  // one UTF-16 unit never needs more than three bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    utf8.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return utf8;
}

}  // namespace

std::string lowercased(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string ascii(text);
        // Compares letter ranges directly instead of calling std::tolower, so the C locale has no
        // influence.
        std::transform(ascii.begin(), ascii.end(), ascii.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return ascii;
    }
    const std::u16string source = utf16ForLowercasing(text);
    // Lower-casing can lengthen a text (U+0130 becomes two units); one retry with ICU's size suffices.
    std::u16string lower(source.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                                  static_cast<int32_t>(source.size()), "", &status);
    // On overflow ICU returns the full length needed. Nine U+0130 make 9 units of source and a
    // 17-unit buffer, but the result needs 18, so the second call gets exactly 18. The status must
    // be reset first, as ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                              static_cast<int32_t>(source.size()), "", &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    lower.resize(static_cast<std::size_t>(length));
    return utf8FromLowercased(lower);
}

}  // namespace platform::foundation
