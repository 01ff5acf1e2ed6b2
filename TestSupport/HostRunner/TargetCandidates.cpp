/*
 * Builds the answer for a name that matched nothing. Each candidate with a name is ranked by the
 * smallest distance() between the key and its identifiers and texts, and the descriptions of the
 * closest are listed, one a line.
 */
#include "TestSupport/HostRunner/TargetCandidates.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace testsupport::screentargets {

namespace {

constexpr size_t kCandidateLines = 6;

// How far `name` is from `key`: 0 the same, small for one inside the other or a few edits apart.
double distance(const std::string& key, const std::string& name) {
    std::string a = key, b = name;
    const auto lower = [](std::string& text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    if (a == b) return 0;
    // One name inside the other ranks after an equal one and before any edit count, which starts
    // above 1.
    if (!a.empty() && !b.empty() && (b.find(a) != std::string::npos || a.find(b) != std::string::npos)) return 0.5;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t previous = row[j];
            // Edit distance in a single row: the smallest of dropping a character, adding one, or
            // replacing one, the last free when both are equal. `diagonal` keeps the value of the
            // row before that was just overwritten.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = previous;
        }
    }
    // Scaled by the longer name, so the result stays within 2: "save" and "safe" differ by one
    // edit of four, giving 1.25.
    return 1 + double(row[b.size()]) / double(std::max<size_t>(std::max(a.size(), b.size()), 1));
}

}  // namespace

std::string nearestCandidates(const std::string& what, const Name& name, std::vector<Node> candidates) {
    std::vector<std::pair<double, std::string>> ranked;
    std::set<std::string> seen;
    for (const Node& node : candidates) {
        // What has no name cannot be named in a tap either.
        const auto named = [](const std::vector<std::string>& names) {
            return std::any_of(names.begin(), names.end(), [](const std::string& each) { return !each.empty(); });
        };
        if (!named(node.identifiers) && !named(node.texts)) continue;
        // Nodes with the same description would read as the same line, so only the first is kept.
        if (!seen.insert(node.description).second) continue;
        // Above anything distance() returns, so the first name compared replaces it.
        double best = 3;
        for (const auto* names : {&node.identifiers, &node.texts}) {
            for (const std::string& each : *names) best = std::min(best, distance(name.key, each));
        }
        ranked.emplace_back(best, node.description);
    }
    // Stable, so equally close candidates keep the order they came in.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = "nothing to " + what + " is named " + (name.textOnly ? quoted(name.key) : name.key);
    if (ranked.empty()) return message + " (nothing on the screen takes it)";
    message += "; nearest:";
    for (size_t index = 0; index < ranked.size() && index < kCandidateLines; ++index)
        message += "\n  " + ranked[index].second;
    return message;
}

}  // namespace testsupport::screentargets
