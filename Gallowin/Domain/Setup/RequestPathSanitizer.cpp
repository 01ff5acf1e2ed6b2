/*
 * Masks record ids in request paths. sanitizeString scans the segments between slashes for the
 * first one that qualifies as a record id, builds the replacement from its first three characters,
 * and then masks the whole path through sanitizeForGDPR, so runs in other segments get the same
 * replacement. The letter and digit test is ASCII only, whereas segment lengths are counted in
 * code points.
 */
#include "Gallowin/Domain/Setup/RequestPathSanitizer.h"

#include "Gallowin/Domain/Setup/VSDKLogger.h"

#include <algorithm>
#include <cstddef>

namespace gallowin {

namespace {

constexpr std::size_t kShortestRecordID = 15;
constexpr std::size_t kLongestRecordID = 18;

bool isRecordIDCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters counted as code points, so that a non-ASCII letter counts once.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += isContinuationByte(c) ? 0 : 1;
    return count;
}

// The bytes of the first `count` characters of `text`.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    while (end < text.size() && count > 0) {
        ++end;
        while (end < text.size() && isContinuationByte(text[end])) ++end;
        --count;
    }
    return text.substr(0, end);
}

std::size_t runLength(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && isRecordIDCharacter(text[end])) ++end;
    return end - start;
}

// A run of 40 gives two replacements (18 + 18) and keeps its last 4 characters; a run of 35 gives
// two as well, since the remaining 17 still reach the minimum. The min() keeps remove_prefix
// within the run.
void appendMaskedRun(std::string& out, std::string_view run, std::string_view replacement) {
    while (run.size() >= kShortestRecordID) {
        out += replacement;
        run.remove_prefix(std::min(run.size(), kLongestRecordID));
    }
    out += run;
}

}  // namespace

bool requestPathContainsValidRecordID(std::string_view segment) {
    const auto length = characterCount(segment);
    if (length != kShortestRecordID && length != kLongestRecordID) return false;
    for (std::size_t i = 0; i < segment.size();) {
        const auto run = runLength(segment, i);
        if (run >= kShortestRecordID) return true;
        // Steps over the run and the character that ended it; after a run that reaches the end, i
        // passes size() and the loop stops.
        i += run + 1;
    }
    return false;
}

std::string sanitizeForGDPR(std::string_view text, std::string_view replacement) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto run = runLength(text, i);
        if (run == 0) {
            out += text[i++];
            continue;
        }
        appendMaskedRun(out, text.substr(i, run), replacement);
        i += run;
    }
    return out;
}

std::string sanitizeString(std::string_view requestPath) {
    // The <= lets the empty path, or one that ends in a slash, yield a last empty segment; substr
    // accepts a start equal to size().
    for (std::size_t start = 0; start <= requestPath.size();) {
        const auto slash = requestPath.find('/', start);
        const auto end = slash == std::string_view::npos ? requestPath.size() : slash;
        const auto segment = requestPath.substr(start, end - start);
        if (requestPathContainsValidRecordID(segment)) {
            // For "/a/001ABCDEFGHIJKL/b" the result is "/a/001recordID/b".
            auto result = sanitizeForGDPR(requestPath, std::string(leadingCharacters(segment, 3)) + "recordID");
            VSDKLogger::log("Sanitized String <-----> " + result, outside::quorvanesdk::QVLogLevel::info);
            return result;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace gallowin
