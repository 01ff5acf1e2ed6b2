// Finding a text inside another while ignoring case, with no locale: both are compared in their
// locale-independent case folding (UnicodeText.h), and the match is reported in the original text,
// on whole code points, so a caller can style that range without splitting a character.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::foundation {

// A range of bytes of a UTF-8 text.
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextRange&) const = default;
};

// The first range of `text` whose case folding equals the case folding of `term`. The range begins and
// ends on code-point boundaries of `text`; a match that would begin or end inside the folding of one
// character ("s" inside the "ss" of "ß") is skipped. Nothing when `term` is empty or does not occur.
PLATFORM_FOUNDATION_EXPORT std::optional<TextRange> rangeOfCaseInsensitive(std::string_view text,
                                                                           std::string_view term);

}  // namespace platform::foundation
