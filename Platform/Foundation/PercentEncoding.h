// Percent-encoding (RFC 3986 section 2.1) with an explicit set of characters kept as they are.
//
// Every byte outside the allowed set becomes "%" and two upper-case hexadecimal digits. URL.h names
// the sets for each position in a URL; callers with their own rule (a file name, an identifier) pass
// their set.
//
// Thread safety: value types and pure functions.
#pragma once

#include "Platform/Foundation/Export.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// The ASCII characters percentEncode keeps. "%" is never in the set, so encoded text always decodes.
class PLATFORM_FOUNDATION_EXPORT PercentEncodingSet {
public:
    // The ASCII letters and digits, plus each character of `others` except "%".
    static constexpr PercentEncodingSet alphanumericsAnd(std::string_view others) {
        PercentEncodingSet set;
        for (char c = 'a'; c <= 'z'; ++c) set.add(c);
        for (char c = 'A'; c <= 'Z'; ++c) set.add(c);
        for (char c = '0'; c <= '9'; ++c) set.add(c);
        for (char c : others) set.add(c);
        return set;
    }
    // This set without the characters of `removed`.
    constexpr PercentEncodingSet without(std::string_view removed) const {
        PercentEncodingSet set = *this;
        for (char c : removed) {
            if (isASCII(c)) set.kept_[static_cast<unsigned char>(c)] = false;
        }
        return set;
    }
    constexpr bool contains(char c) const { return isASCII(c) && kept_[static_cast<unsigned char>(c)]; }

private:
    static constexpr bool isASCII(char c) { return static_cast<unsigned char>(c) < 0x80; }
    constexpr void add(char c) {
        if (isASCII(c) && c != '%') kept_[static_cast<unsigned char>(c)] = true;
    }
    std::array<bool, 0x80> kept_{};
};

// Letters, digits and "-._~" (RFC 3986 unreserved).
inline constexpr PercentEncodingSet kUnreservedCharacters = PercentEncodingSet::alphanumericsAnd("-._~");

// Letters, digits and "!$&'()*+,-.:;=[]_~": the characters a URL's host may hold, IP literals included.
inline constexpr PercentEncodingSet kHostCharacters = PercentEncodingSet::alphanumericsAnd("!$&'()*+,-.:;=[]_~");

// `text` with every byte outside `allowed` written as %XX (upper-case hex).
PLATFORM_FOUNDATION_EXPORT std::string percentEncode(std::string_view text, const PercentEncodingSet& allowed);
// Decodes %XX escapes ("+" stays "+"). Returns nothing for a malformed escape. The bytes are returned
// as decoded and need not be valid UTF-8.
PLATFORM_FOUNDATION_EXPORT std::optional<std::string> percentDecode(std::string_view text);

}  // namespace platform::foundation
