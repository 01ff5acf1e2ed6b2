// UTF-8 text (RFC 3629): validation, decoding one character at a time, encoding, and repair.
//
// A well-formed sequence has no overlong form, no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF
// and is not cut short. Ill-formed input is read one byte at a time: every byte that does not begin a
// well-formed sequence stands for one U+FFFD replacement character.
//
// Thread safety: pure functions.
#pragma once

#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::foundation {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether all of `bytes` is well-formed UTF-8.
PLATFORM_FOUNDATION_EXPORT bool isValidUTF8(std::string_view bytes);

struct PLATFORM_FOUNDATION_EXPORT UTF8Character {
    char32_t codePoint;
    std::size_t length;  // bytes taken
};
// The character whose encoding begins at `index`; U+FFFD taking one byte when the sequence there is
// ill-formed. REQUIRES: index < bytes.size().
PLATFORM_FOUNDATION_EXPORT UTF8Character decodeUTF8(std::string_view bytes, std::size_t index);

// Appends the encoding of `codePoint`. REQUIRES: a Unicode scalar value (at most U+10FFFF, not a
// surrogate).
PLATFORM_FOUNDATION_EXPORT void appendUTF8(std::string& text, char32_t codePoint);

// `bytes` with every byte that does not begin a well-formed sequence replaced by U+FFFD.
PLATFORM_FOUNDATION_EXPORT std::string replacingInvalidUTF8(std::string_view bytes);

}  // namespace platform::foundation
