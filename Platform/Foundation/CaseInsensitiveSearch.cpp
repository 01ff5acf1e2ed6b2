/*
 * Searches in folded text and maps the hit back to the original bytes. The term is folded whole,
 * the text one character at a time, while two arrays parallel to the folded bytes record where
 * each byte's character starts and whether the byte is the first of its folding. A hit counts only
 * when both its ends fall on such first bytes.
 */
#include "Platform/Foundation/CaseInsensitiveSearch.h"

#include "Platform/Foundation/UTF8.h"
#include "Platform/Foundation/UnicodeText.h"

#include <string>
#include <vector>

namespace platform::foundation {

namespace {

// `text` case-folded character by character, with, for each folded byte, the start of the original
// character it came from; `origins` has one more entry, text.size(), for the end.
struct FoldedText {
    std::string folded;
    std::vector<std::size_t> origins;
    std::vector<bool> characterStarts;  // whether a folded byte begins the folding of a character
};

FoldedText foldByCharacter(std::string_view text) {
    FoldedText result;
    result.folded.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const UTF8Character character = decodeUTF8(text, index);
        const std::size_t before = result.folded.size();
        const unsigned char byte = static_cast<unsigned char>(text[index]);
        // ASCII is folded in place, which spares a call and a temporary string for each such
        // character.
        if (byte < 0x80) {
            result.folded.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                                               : static_cast<char>(byte));
        } else {
            result.folded += foldedCase(text.substr(index, character.length));
        }
        // A leading "ß" folded to "ss" adds origins 0, 0 and starts true, false.
        for (std::size_t i = before; i < result.folded.size(); ++i) {
            result.origins.push_back(index);
            result.characterStarts.push_back(i == before);
        }
        index += character.length;
    }
    result.origins.push_back(text.size());
    // A match reaching the end of the text has end == folded.size(); this extra entry keeps that
    // index valid and accepts it as a boundary.
    result.characterStarts.push_back(true);
    return result;
}

}  // namespace

std::optional<TextRange> rangeOfCaseInsensitive(std::string_view text, std::string_view term) {
    if (term.empty()) return std::nullopt;
    const std::string foldedTerm = foldedCase(term);
    // An empty needle would be found at once, at position 0.
    if (foldedTerm.empty()) return std::nullopt;
    const FoldedText folded = foldByCharacter(text);
    // Advances one byte after a refused hit, as a good one may overlap it. For "s" in "ßs", folded
    // "sss", hits 0 and 1 fail and hit 2 gives bytes 2 to 3.
    for (std::size_t at = folded.folded.find(foldedTerm); at != std::string::npos;
         at = folded.folded.find(foldedTerm, at + 1)) {
        const std::size_t end = at + foldedTerm.size();
        if (folded.characterStarts[at] && folded.characterStarts[end]) {
            return TextRange{folded.origins[at], folded.origins[end]};
        }
    }
    return std::nullopt;
}

}  // namespace platform::foundation
