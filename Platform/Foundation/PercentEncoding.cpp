/*
 * Converts between raw bytes and percent-escaped text, one byte at a time, so a multi-byte UTF-8
 * character becomes several escapes.
 */
#include "Platform/Foundation/PercentEncoding.h"

#include "Platform/Foundation/Hex.h"

namespace platform::foundation {

std::string percentEncode(std::string_view text, const PercentEncodingSet& allowed) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (allowed.contains(c)) {
            result += c;
        } else {
            (result += '%') += hexEncoded(std::string_view(&c, 1), HexLetters::upper);
        }
    }
    return result;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Two digits must follow: "%4" at the end is refused, "%41" passes.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexDigitValue(text[i + 1]);
        int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter "A".
        result += static_cast<char>(high * 16 + low);
        // Skips the digits; the loop's own step passes the "%".
        i += 2;
    }
    return result;
}

}  // namespace platform::foundation
