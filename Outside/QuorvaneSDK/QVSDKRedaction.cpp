/*
 * Splits text into alternating runs of ASCII letters and digits and the spans between them, and
 * swaps runs that look like record ids for a fixed word. One walker does the splitting; the public
 * functions differ in whether they collect the pieces or count them, and in when they stop.
 */
#include "Outside/QuorvaneSDK/QVSDKRedaction.h"

#include <algorithm>
#include <limits>

namespace outside::quorvanesdk {

namespace {

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isRecordId(std::string_view run) {
    if (run.size() != 15 && run.size() != 18) return false;
    const bool digit = std::any_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Any non-digit counts as a letter, which holds only because the caller passes purely
    // alphanumeric runs.
    const bool letter = std::any_of(run.begin(), run.end(), [](char c) { return !(c >= '0' && c <= '9'); });
    return digit && letter;
}

// Hands `emit` the redacted text in order, piece by piece: each span between runs of letters and digits,
// and each run whole (its replacement for a record id), until `emit` answers false.
template <typename Emit>
void forEachRedactedPiece(std::string_view text, Emit emit) {
    std::size_t index = 0;
    while (index < text.size()) {
        auto end = index;
        const bool run = isAlphanumeric(text[index]);
        while (end < text.size() && isAlphanumeric(text[end]) == run) ++end;
        const auto piece = text.substr(index, end - index);
        if (!emit(run && isRecordId(piece) ? std::string_view(QVSDKRedaction::kRecordIdReplacement) : piece)) return;
        index = end;
    }
}

}  // namespace

std::string QVSDKRedaction::redact(std::string_view text) {
    return redactedHead(text, std::numeric_limits<std::size_t>::max());
}

std::size_t QVSDKRedaction::redactedSize(std::string_view text) {
    std::size_t size = 0;
    forEachRedactedPiece(text, [&](std::string_view piece) {
        size += piece.size();
        return true;
    });
    return size;
}

std::string QVSDKRedaction::redactedHead(std::string_view text, std::size_t minBytes) {
    std::string result;
    // The replacement is shorter than any id, so text.size() bounds the result; it also keeps
    // redact's maximal minBytes from being reserved.
    result.reserve(std::min(text.size(), minBytes));
    forEachRedactedPiece(text, [&](std::string_view piece) {
        result += piece;
        // Checked after a whole piece: "a abcdefghijklmn1 x" with minBytes 3 gives "a recordID".
        return result.size() < minBytes;
    });
    return result;
}

}  // namespace outside::quorvanesdk
