/*
 * Decides from the raw request target whether the local server may serve it, and whether two URLs
 * share an origin. The target check matches the fixed prefix and the time stamp first, then cuts
 * off the query and decodes the path alone, segment by segment. A single failed check, or a
 * segment that cannot be decoded, refuses the target.
 */
#include "Corvessa/Local/StaticResourceTarget.h"

#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/UTF8.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace corvessa {

namespace {

constexpr std::string_view kResourcePrefix = "/resource/";
constexpr std::size_t kTimeStampDigits = 13;

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// A decoded segment the platform's server could read otherwise than as a plain name: "." or "..", a
// "%" left after decoding (a double encoding), a NUL, a ";" (path parameters), or bytes that are not
// well-formed UTF-8 (overlong forms such as "%c0%ae" among them).
bool isUnsafeSegment(const std::string& segment) {
    // The length 3 is passed because the literal holds a NUL, where a view built from the bare
    // pointer would end.
    return segment == "." || segment == ".." ||
           segment.find_first_of(std::string_view("%;\0", 3)) != std::string::npos ||
           !platform::foundation::isValidUTF8(segment);
}

bool hasUnsafeSegment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Splitting comes before decoding, so an encoded "/" would stay hidden inside a segment;
        // the caller refuses "%2F" before it gets here.
        const auto segment = platform::foundation::percentDecode(path.substr(start, end - start));
        if (!segment || isUnsafeSegment(*segment)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool isServedStaticResourceTarget(std::string_view target) {
    if (!target.starts_with(kResourcePrefix)) return false;
    const auto stamp = target.substr(kResourcePrefix.size(), kTimeStampDigits);
    // substr shortens the stamp when the target ends early, so the length is checked before the
    // digits.
    if (stamp.size() != kTimeStampDigits ||
        !std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // For "/resource/1700000000000/a.js?v=1" the rest starts at 10 + 13 = 23, and cutting at "?"
    // leaves the path "/a.js".
    const auto rest = target.substr(kResourcePrefix.size() + kTimeStampDigits);
    const auto path = rest.substr(0, rest.find('?'));
    if (path.size() < 2 || path.front() != '/') return false;
    if (target.find_first_of("#@\\") != std::string_view::npos) return false;
    if (containsIgnoringCase(target, "%2F") || containsIgnoringCase(target, "%5C")) return false;
    return !hasUnsafeSegment(path);
}

bool hasSameOrigin(const platform::foundation::URL& url, const platform::foundation::URL& baseURL) {
    return url.scheme() == baseURL.scheme() && url.host() == baseURL.host() && url.port() == baseURL.port();
}

}  // namespace corvessa
