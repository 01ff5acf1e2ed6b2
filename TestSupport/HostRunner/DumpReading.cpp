/*
 * Reads facts out of a window's dump by plain text search, with no parse of its tree. Fixed
 * markers are found or counted directly, and regular expressions pick out the parts that vary. The
 * readers of a browsing list search from the list's marker to the dump's end, so row ids after the
 * list count too.
 */
#include "TestSupport/HostRunner/DumpReading.h"

#include <algorithm>
#include <regex>
#include <set>

namespace testsupport {

std::size_t occurrences(const std::string& text, const std::string& marker) {
    std::size_t count = 0;
    // The search resumes past the whole marker, so matches never overlap: "aa" is found twice in
    // "aaaa".
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size())) ++count;
    return count;
}

std::size_t listedRows(const std::string& dump, const std::string& marker) {
    const std::size_t shown = occurrences(dump, marker);
    static const std::regex window(R"(List rows (\d+)-(\d+) of (\d+) built)");
    std::smatch match;
    if (!std::regex_search(dump, match, window)) return shown;
    const std::size_t built = std::stoul(match[2]) - std::stoul(match[1]) + 1;
    // With rows 0-39 of 5001 built and 39 markers shown, one built slot is no row: 5001 - (40 -
    // 39) = 5000. The min keeps the unsigned subtraction from wrapping when the marker occurs more
    // often than slots are built.
    return std::stoul(match[3]) - (built - std::min(built, shown));
}

std::optional<std::string> textOf(const std::string& dump, const std::string& identifier) {
    const auto at = dump.find("[" + identifier + "] \"");
    if (at == std::string::npos) return std::nullopt;
    // The 4 covers the opening bracket and the closing bracket, space and quote after the
    // identifier.
    const auto begin = at + identifier.size() + 4;
    const auto end = dump.find('"', begin);
    if (end == std::string::npos) return std::nullopt;
    return dump.substr(begin, end - begin);
}

bool homeRowsNamed(const std::string& dump) {
    return dump.find(kObjectRow) != std::string::npos &&
           dump.find("[packlet_object_row_label/title] \"\"") == std::string::npos;
}

bool remoteImageLoading(const std::string& dump) {
    // Excluding newlines keeps the match within one image's line.
    static const std::regex loading(R"(RemoteImage[^\n]*" loading)");
    return std::regex_search(dump, loading);
}

std::optional<std::string> firstBrowsingRow(const std::string& dump, const std::string& list) {
    const auto at = dump.find("[" + list + "]");
    if (at == std::string::npos) return std::nullopt;
    static const std::regex row(R"(\[(row_[^\]]+)\])");
    std::smatch match;
    // A named string, since the match holds iterators into it.
    const auto rest = dump.substr(at);
    if (!std::regex_search(rest, match, row)) return std::nullopt;
    return match[1].str();
}

std::size_t browsingRows(const std::string& dump, const std::string& list) {
    const auto at = dump.find("[" + list + "]");
    if (at == std::string::npos) return 0;
    // A row view names its row once; the views inside it may carry ids of their own ("row_LogACall" in
    // the row "row_Account.LogACall").
    static const std::regex rowView(R"(RVLRowView \[(row_[^\]]+)\])");
    static const std::regex row(R"(\[(row_[^\]]+)\])");
    const auto rest = dump.substr(at);
    const auto count = [&](const std::regex& pattern) {
        std::set<std::string> rows;
        for (std::sregex_iterator match(rest.begin(), rest.end(), pattern), end; match != end; ++match) {
            rows.insert((*match)[1]);
        }
        return rows.size();
    };
    const auto views = count(rowView);
    // Without row views, distinct row ids are counted instead.
    return views > 0 ? views : count(row);
}

}  // namespace testsupport
