/*
 * Gathers log entries, removes the given secrets and either writes them to a file or condenses
 * them to a short tail. Both ways pass the messages through redacted before anything is kept.
 * writeHostLog takes in the SDK logger's components, while hostLogTail reads the app's own logger
 * and leaves the condensing to distinctTail.
 */
#include "TestSupport/HostRunner/RunLog.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Security/PrivateFile.h"
#include "Tarvelle/Sources/AppLogger.h"

#include <unordered_map>
#include <utility>

namespace testsupport {

namespace {

constexpr const char* kRedacted = "<redacted>";

}  // namespace

std::string redacted(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& secret : secrets) {
        // Empty text is found at every position, so the loop below would insert the marker without
        // end.
        if (secret.empty()) continue;
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
            text.replace(at, secret.size(), kRedacted);
        }
    }
    return text;
}

void writeHostLog(const std::filesystem::path& runFolder, const std::vector<std::string>& secrets) {
    std::string text;
    for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
        for (const auto& entry : outside::quorvanesdk::QVSDKLogger::shared(component)->entries()) {
            text += component + " " + redacted(entry.message, secrets) + "\n";
        }
    }
    try {
        platform::security::writePrivateFileAtomically(runFolder / "logs" / "host.log", text);
    } catch (const std::exception&) {
        // No log file: the run's outcome stands without it.
    }
}

std::vector<std::string> distinctTail(const std::vector<std::string>& lines, std::size_t count) {
    // From the end back, each line once, with how often it came after the first kept line.
    std::vector<std::pair<std::string, std::size_t>> kept;
    // Maps a line to its index in `kept`, so a repeat is counted without a search.
    std::unordered_map<std::string, std::size_t> places;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (const auto found = places.find(*line); found != places.end()) {
            ++kept[found->second].second;
            continue;
        }
        // Checked after the repeats, so lines already kept go on being counted until one new line
        // too many turns up. For A, B, A, C, A and a count of 2, the walk keeps A and C, counts A
        // again and stops at B, giving "C", "A (2 times)"; the first A is not reached.
        if (kept.size() == count) break;
        places.emplace(*line, kept.size());
        kept.emplace_back(*line, 1);
    }
    std::vector<std::string> tail;
    // `kept` runs from newest to oldest, so it is read backwards to restore the log's order.
    for (auto each = kept.rbegin(); each != kept.rend(); ++each) {
        tail.push_back(each->first + (each->second > 1 ? " (" + std::to_string(each->second) + " times)" : ""));
    }
    return tail;
}

std::vector<std::string> hostLogTail(std::size_t count, const std::vector<std::string>& secrets) {
    std::vector<std::string> lines;
    // Redacted before the lines are compared, so lines that differ only in a secret count as one.
    for (const auto& entry : tarvelle::AppLogger::logger()->entries()) lines.push_back(redacted(entry.message, secrets));
    return distinctTail(lines, count);
}

}  // namespace testsupport
