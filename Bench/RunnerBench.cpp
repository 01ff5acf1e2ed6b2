// The host runner (tarvelle-run) as a person starts it, each start a fresh process, under the display this
// program runs in (run it under xvfb-run):
// - start to ready page: the time from the process's start until it has written its first page (the page
//   reported ready with the main queue idle), cold (an empty data root) and warm (the data the cold run
//   left), alternating; each process is then ended with SIGTERM. Medians.
// - peak resident set of a whole run of about 10,000 records (3,334 per type) with the allocator's arena
//   limit 1, 2 and the default, one after the other in this run.
// Usage: RunnerBench [--starts N] [--records-per-type N]
#include "TestSupport/HostRunner/ChildRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kPageLimit{180};
constexpr std::chrono::seconds kRunLimit{900};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds from the start of a run until its first page is written; nothing when it did not get there.
std::optional<double> startToPage(const std::filesystem::path& folder, bool fresh) {
    std::vector<std::string> arguments{"--run-folder", folder.string(), "--records", "200"};
    if (fresh) arguments.push_back("--fresh");
    const auto start = Clock::now();
    testsupport::ChildRun child(TARVELLE_RUN_PATH, arguments);
    if (!child.waitForLine("screen: ", kPageLimit)) return std::nullopt;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    child.signal(SIGTERM);
    child.wait();
    return seconds;
}

// The summary line of a whole run with the arena limit `limit` (0: the default).
std::string wholeRun(const std::filesystem::path& folder, int limit, long recordsPerType) {
    testsupport::ChildRun child(TARVELLE_RUN_PATH, {"--run-folder", folder.string(), "--fresh", "--records",
                                                    std::to_string(recordsPerType), "--arena-max",
                                                    std::to_string(limit)});
    if (!child.waitForLine("summary: ", kRunLimit)) return "no summary:\n" + child.text();
    const auto text = child.text();
    child.wait();
    const auto begin = text.rfind("summary: ");
    return text.substr(begin, text.find('\n', begin) - begin);
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 5;
    long recordsPerType = 3334;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--starts") starts = std::stoi(argv[index + 1]);
        if (option == "--records-per-type") recordsPerType = std::stol(argv[index + 1]);
    }
    const auto folder = std::filesystem::temp_directory_path() / "RunnerBench";
    std::vector<double> cold, warm;
    for (int run = 0; run < starts; ++run) {
        if (const auto seconds = startToPage(folder, true)) cold.push_back(*seconds);
        if (const auto seconds = startToPage(folder, false)) warm.push_back(*seconds);
    }
    std::printf("start to ready page (median of %zu/%zu): cold %.3f s, warm %.3f s\n", cold.size(), warm.size(),
                median(cold), median(warm));
    for (const int limit : {1, 2, 0}) {
        std::cout << "arena limit " << (limit ? std::to_string(limit) : std::string("default")) << ": "
                  << wholeRun(folder, limit, recordsPerType) << std::endl;
    }
    std::filesystem::remove_all(folder);
    return cold.empty() || warm.empty() ? 1 : 0;
}
