// The host program's own entry as scripts/run starts it (tarvelle-run), each start a fresh process, under the
// display this program runs in (run it under xvfb-run), beside its floors:
// - start to first tab screen: the time from the process's start until the tour's first line (the login typed
//   on the login screen, the boot to the shell's tabs and the first tab's screen shown with its data and the
//   main queue idle), cold (an empty data root) and warm (the data the cold start left), alternating; the
//   process's peak resident set then; the run is then ended by a signal (the tour is no part of the start).
// - the floors, each a fresh process of RunnerBenchFloor started the same way, timed the same way, right
//   after the start of its kind (RunnerBenchFloor.cpp says what each does and why nothing less does the
//   start's work): cold, the HTTPS requests a cold start makes until its first tab screen, replayed as the
//   start sent them (each once the answers the start had before sending it are in, so requests the start
//   sent at once go at once) with Platform/Net against a platform server in the demo mode (this process's),
//   the bodies of the runtime's downloads among them kept durably in a new encrypted file store of the host's
//   kind, then a new record store's database made as the service manager makes its store (its key derived),
//   then a bare script context evaluating the worker's script texts; warm, the HTTPS requests of a warm start
//   replayed the same way, the values the warm start read of the runtime's stores read through
//   EncryptedFileKeyValueStore, then that database opened again (its key derived again), then the same bare
//   worker boot. The first tab is a native screen that waits for no web page, so no floor loads one. What
//   the floors replay and read comes from recordings of the entry's starts before the starts, one cold and
//   one warm for each start, each in a child process of this program (--record): the platform server's
//   request log once the first tab screen is shown (when the server read each request and when its answer
//   was ready), and for the warm start the files it opened in the runtime's stores (inotify), each mapped to
//   its key. A start does not send the same requests in the same rounds each time (a warm start sent 22 in
//   four rounds once and 17 in one another time), so each start's floors replay a recording of their own and
//   the floors' medians are over as many recordings as starts.
// - peak resident set of a whole run of about 10,000 records (3,334 per type) with the allocator's arena
//   limit 1, 2 and the default, one after the other in this run.
// Prints the medians, both ratios (start to first tab over floor) and each step's share. The entry's start
// includes starting its demo-mode platform server, which is the test platform's work, not the program's:
// each start is also given without it (less the span from the runner's "run folder: " line to its
// "server: " line, in which the runner makes its main loop and starts the server), and the goal's ratios
// are those, against the floor's whole start.
// - with --lists N, only this instead: whole runs of the program's own entry at 200 and at 5,000 records a
//   type (--lists-records), alternating, N of each (the first of each size cold, the rest warm): the
//   tour's opening of each object type's offline list and a record's page from it ("lists=" of the
//   summary), and the longest main-thread stall of the tour ("stall="); medians, the ratio of the lists'
//   times (large over small) and the longest stall at the large size.
// - with --sync N, only this instead: the main job's first sync beside PrimingBench's, in N rounds that
//   alternate which goes first: a cold whole run of the program's own entry as `scripts/run --fresh
//   --records 5000` starts it (--sync-records), its records a second from its sync line (the records over
//   "the sync ran <s>s from the wiring"), the run then ended by a signal (the rest of the tour is no part of
//   it); and PrimingBench's end-to-end rate at 10,000 records (its e2e_records_per_s, a child process of
//   this build's PrimingBench). Prints each round, the medians of both rates and their ratio, and the
//   median of the rounds' own ratios (goal: at least 0.6); and, less moved by other load than the rates, the
//   main job's processor time a record (the whole process's and its main thread's) over the part of its sync
//   the tour waited for.
// Usage: RunnerBench [--starts N] [--records-per-type N] | RunnerBench --lists N [--lists-records N] |
// RunnerBench --sync N [--sync-records N]
// (and, for its own recording runs, RunnerBench --record cold|warm --run-folder DIR --output FILE)
#include "Bench/BareWorkerScript.h"
#include "Bench/BenchTiming.h"
#include "Bench/FileOpenWatch.h"
#include "Bench/RunnerFloorInputs.h"
#include "Corvessa/Common/Logger.h"
#include "Gallowin/Domain/Runtime/GallowinApp.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Program/ProgramRun.h"
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/Host/EncryptedFileKeyValueStore.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kPageLimit{180};
constexpr std::chrono::seconds kRunLimit{900};
constexpr long kStartRecordsPerType = 200;

// Step times of one start, in seconds.
using Times = std::map<std::string, double>;

// Medians of each named time over a set of starts.
Times medians(const std::vector<Times>& runs) {
    std::map<std::string, std::vector<double>> values;
    for (const auto& run : runs) {
        for (const auto& [name, seconds] : run) values[name].push_back(seconds);
    }
    Times result;
    for (const auto& [name, samples] : values) result[name] = median(samples);
    return result;
}

// The named values of a "name=<number>s" line (`line` as printed by the runner or the floor).
Times fieldsOf(const std::string& line) {
    static const std::regex field(R"((\w+)=([0-9]+\.[0-9]+)s)");
    Times times;
    for (std::sregex_iterator match(line.begin(), line.end(), field), end; match != end; ++match) {
        times[(*match)[1]] = std::stod((*match)[2]);
    }
    return times;
}

// The first line of `text` that starts with `prefix`, or "".
std::string lineStarting(const std::string& text, const std::string& prefix) {
    const auto begin = text.starts_with(prefix) ? 0 : text.find("\n" + prefix);
    if (begin == std::string::npos) return "";
    const auto from = begin == 0 ? 0 : begin + 1;
    return text.substr(from, text.find('\n', from) - from);
}

// The entry's step times in its first tour line ("1 first tab: ...; login <s>s, boot <s>s, tab <s>s; ..."),
// named login, boot and tab.
Times entrySteps(const std::string& line) {
    static const std::regex step(R"((login|boot|tab) ([0-9]+\.[0-9]+)s)");
    Times times;
    for (std::sregex_iterator match(line.begin(), line.end(), step), end; match != end; ++match) {
        times[(*match)[1].str()] = std::stod((*match)[2]);
    }
    return times;
}

// The peak resident set of process `pid` so far, in MB (its "VmHWM"), or 0 when it cannot be read.
double peakResidentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// One start of the program's own entry, from the process's start: "runFolder" and "serverLine" (the lines
// before and after the demo server's start), "signedIn" (the data root line, printed once the login ended),
// "start" (the first tab screen: the tour's first line), "program" (start less the demo server's span), the
// entry's steps and "peakMB" (the peak resident set then). The run is then ended as a signal ends it: the tour is
// no part of the start. Nothing (after printing why) when it did not get there.
std::optional<Times> entryStart(const std::filesystem::path& folder, bool fresh) {
    std::vector<std::string> arguments{"--run-folder", folder.string(), "--records", std::to_string(kStartRecordsPerType)};
    if (fresh) arguments.push_back("--fresh");
    const auto start = Clock::now();
    testsupport::ChildRun child(TARVELLE_RUN_PATH, arguments);
    Times times;
    for (const auto& [prefix, name] : {std::pair{"run folder: ", "runFolder"}, {"server: ", "serverLine"},
                                       {"data root: ", "signedIn"}, {"1 first tab: ", "start"}}) {
        if (!child.waitForLine(prefix, kPageLimit)) {
            std::cout << "an entry " << (fresh ? "cold" : "warm") << " start wrote no \"" << prefix << "\" line:\n"
                      << child.text() << std::flush;
            return std::nullopt;
        }
        times[name] = secondsSince(start);
    }
    times["program"] = times["start"] - (times["serverLine"] - times["runFolder"]);
    times["peakMB"] = peakResidentMB(child.pid());
    times.merge(entrySteps(lineStarting(child.text(), "1 first tab: ")));
    child.signal(SIGTERM);
    child.wait();
    return times;
}

// One floor process: "start" from its start to its line, and its parts' times.
std::optional<Times> floorStart(const std::filesystem::path& inputs, bool cold, const std::filesystem::path& dataRoot) {
    std::vector<std::string> arguments{"--inputs", inputs.string(), "--mode", cold ? "cold" : "warm", "--record-store",
                                       (inputs.parent_path() / "floor-store" / "records.db").string()};
    if (!cold) arguments.insert(arguments.end(), {"--data-root", dataRoot.string()});
    const auto start = Clock::now();
    testsupport::ChildRun child(RUNNER_BENCH_FLOOR_PATH, arguments);
    if (!child.waitForLine("floor: ", kPageLimit)) {
        child.wait();
        std::cout << "a " << (cold ? "cold" : "warm") << " floor did not end:\n" << child.text() << std::flush;
        return std::nullopt;
    }
    Times times{{"start", secondsSince(start)}};
    child.wait();
    times.merge(fieldsOf(lineStarting(child.text(), "floor: ")));
    return times;
}

// The summary line of a whole run (the tour) with the arena limit `limit` (0: the default).
std::string wholeRun(const std::filesystem::path& folder, int limit, long recordsPerType) {
    testsupport::ChildRun child(TARVELLE_RUN_PATH, {"--run-folder", folder.string(), "--fresh", "--records",
                                                    std::to_string(recordsPerType), "--arena-max",
                                                    std::to_string(limit)});
    if (!child.waitForLine("summary: ", kRunLimit)) return "no summary:\n" + child.text();
    child.wait();
    return lineStarting(child.text(), "summary: ");
}

// The runtime's stores under the data root `dataRoot`: each store's id and the folder of its values' files.
std::vector<std::pair<std::string, std::filesystem::path>> runtimeStoreFolders(const std::filesystem::path& dataRoot) {
    const auto folder = dataRoot / "QuorvaneSDK" / "KeyValueStores";
    const auto prefix =
        corvessa::testing::EncryptedFileKeyValueStore::fileStoreName(gallowin::GallowinApp::appName, "");
    const std::string suffix = ".kvs.d";
    std::vector<std::pair<std::string, std::filesystem::path>> stores;
    if (!std::filesystem::is_directory(folder)) return stores;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (!entry.is_directory() || !name.ends_with(suffix)) continue;
        const auto storeName = platform::foundation::percentDecode(name.substr(0, name.size() - suffix.size()));
        if (storeName && storeName->starts_with(prefix)) {
            stores.emplace_back(storeName->substr(prefix.size()), entry.path());
        }
    }
    return stores;
}

// The keys of the runtime's store `storeID` (its values' files in `folder`) whose files are among `opened`:
// each value read once more here, `watch` telling which file it opens.
std::vector<std::string> keysOfFiles(const std::string& storeID, const std::filesystem::path& folder,
                                     const std::set<std::filesystem::path>& opened, bench::FileOpenWatch& watch) {
    corvessa::testing::EncryptedFileKeyValueStore store(gallowin::GallowinApp::appName, storeID);
    const auto keys = store.keys().value_or(std::vector<std::string>{});
    watch.opened();  // the listing's own
    std::vector<std::string> read;
    for (const auto& key : keys) {
        store.value(key);
        for (const auto& file : watch.opened()) {
            if (file.parent_path() == folder && opened.contains(file)) {
                read.push_back(key);
                break;
            }
        }
    }
    return read;
}

// --record: one start of the entry in this process (one runner a process), cold on an emptied data root or
// warm on what is there, until its first tab screen; its requests (the platform server's log then) and, when
// warm, the values it read of the runtime's stores are written to `output` (RecordedStart). Exits 0 when
// written, else 1 after printing why.
int recordStart(const std::filesystem::path& runFolder, bool cold, const std::filesystem::path& output) {
    testsupport::PlatformServer* server = nullptr;
    std::ostringstream log;
    testsupport::EntryRunner::Options options;
    options.runFolder = runFolder;
    options.recordsPerType = kStartRecordsPerType;
    options.fresh = cold;
    options.serverStarted = [&](testsupport::PlatformServer& started) {
        server = &started;
        started.setRequestLogLimit(std::nullopt);  // every request is replayed
    };
    const auto dataRoot = runFolder / "data";
    std::vector<std::pair<std::string, std::filesystem::path>> stores;
    if (!cold) stores = runtimeStoreFolders(dataRoot);
    bench::FileOpenWatch watch;
    for (const auto& [id, folder] : stores) watch.watch(folder);
    bench::RecordedStart start;
    std::set<std::filesystem::path> opened;
    try {
        testsupport::EntryRunner runner(options, log);
        runner.startUp();
        opened = watch.opened();
        start.requests = bench::RecordedStart::requestsOf(server->requests());
    } catch (const testsupport::RunFailure& failure) {
        std::cout << failure.step() << ": " << failure.what() << "\n" << log.str() << std::flush;
        return 1;
    } catch (const std::exception& error) {
        std::cout << error.what() << "\n" << log.str() << std::flush;
        return 1;
    }
    platform::foundation::ApplicationData::setRoot(dataRoot);
    for (const auto& [id, folder] : stores) {
        auto keys = keysOfFiles(id, folder, opened, watch);
        if (!keys.empty()) start.reads.emplace_back(id, std::move(keys));
    }
    bench::writePrivateJSON(output, start.toJSON());
    std::cout << "recorded: " << start.requests.size() << " requests" << std::endl;
    return 0;
}

// One recording run (this program with --record) over `runFolder`: what a cold or a warm start did until its
// first tab screen. Throws std::runtime_error when it failed.
bench::RecordedStart recordedStart(const std::filesystem::path& runFolder, bool cold) {
    const auto output = runFolder.parent_path() / (cold ? "cold-start.json" : "warm-start.json");
    testsupport::ChildRun child(
        std::filesystem::read_symlink("/proc/self/exe").string(),
        {"--record", cold ? "cold" : "warm", "--run-folder", runFolder.string(), "--output", output.string()});
    if (child.wait(kRunLimit) != 0) {
        throw std::runtime_error(std::string("the ") + (cold ? "cold" : "warm") + " recording failed:\n" +
                                 child.text());
    }
    return bench::RecordedStart::fromJSON(bench::readJSONFile(output));
}

// "<count> <kind>" for the kinds of requests in `requests`: the runtime's download, the sync's, others.
std::string requestKinds(const std::vector<bench::ReplayRequest>& requests) {
    std::map<std::string, int> kinds;
    for (const auto& request : requests) {
        const bool sync = request.target.find("priming") != std::string::npos ||
                          request.target.find("/ui-api/records") != std::string::npos;
        ++kinds[request.target.starts_with("/vwr/") ? "runtime" : sync ? "sync" : "other"];
    }
    std::string text;
    for (const auto& [kind, count] : kinds) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return text;
}

// The rounds the replay sends `requests` in: a request waits for every request the start had the answer of
// before it sent it, so it goes one round after the latest of those.
std::size_t replayRounds(const std::vector<bench::ReplayRequest>& requests) {
    std::vector<std::size_t> rounds(requests.size(), 1);
    std::size_t most = 0;
    for (std::size_t index = 0; index < requests.size(); ++index) {
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (requests[earlier].answeredBefore(requests[index])) {
                rounds[index] = std::max(rounds[index], rounds[earlier] + 1);
            }
        }
        most = std::max(most, rounds[index]);
    }
    return most;
}

// How many values `start` read of the runtime's stores.
std::size_t valuesRead(const bench::RecordedStart& start) {
    std::size_t values = 0;
    for (const auto& [id, keys] : start.reads) values += keys.size();
    return values;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double share(double part, double whole) { return whole > 0 ? 100 * part / whole : 0; }

// The medians of the entry's starts of one kind beside the floor, with the steps' shares and the peak
// resident sets.
void reportEntry(const char* kind, const std::vector<Times>& runs, const std::vector<Times>& floors,
                 const std::vector<double>& ratios) {
    if (runs.empty() || floors.empty()) {
        std::printf("entry %s: no complete start or floor\n", kind);
        return;
    }
    auto run = medians(runs);
    auto floor = medians(floors);
    const double start = run["start"];
    std::printf("entry %s: start to first tab screen %.3f s, floor %.3f s, ratio %.2f (medians of %zu starts, %zu floors)\n",
                kind, start, floor["start"], start / floor["start"], runs.size(), floors.size());
    std::printf("  without the demo server's start: %.3f s, ratio %.2f (median of the starts' own ratios %.2f)\n",
                run["program"], run["program"] / floor["start"], ratios.empty() ? 0.0 : median(ratios));
    // The entry's steps run from the launch; before it: the process's start, the server, the data root.
    const double server = run["serverLine"] - run["runFolder"];
    const double beforeLaunch = start - (run["login"] + run["boot"] + run["tab"]) - server;
    std::printf("  steps (share of start to first tab): process start %.3f s %.0f%%, main loop and demo server %.3f s "
                "%.0f%%, login %.3f s %.0f%%, boot %.3f s %.0f%%, first tab %.3f s %.0f%%\n",
                beforeLaunch, share(beforeLaunch, start), server, share(server, start), run["login"],
                share(run["login"], start), run["boot"], share(run["boot"], start), run["tab"], share(run["tab"], start));
    std::printf("  floor's parts: replay %.3f s, stores %.3f s, record store %.3f s, worker script %.3f s; the rest is its "
                "process start\n",
                floor["replay"], floor["stores"], floor["recordstore"], floor["script"]);
    std::vector<double> peaks;
    for (const auto& each : runs) peaks.push_back(each.at("peakMB"));
    std::printf("  peak resident set at the first tab screen: median %.1f MB (%.1f to %.1f MB)\n", median(peaks),
                *std::min_element(peaks.begin(), peaks.end()), *std::max_element(peaks.begin(), peaks.end()));
}

std::string seconds(const std::optional<Times>& times, const char* name) {
    if (!times) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", times->at(name));
    return text;
}

std::string megabytes(const std::optional<Times>& times) {
    if (!times) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", times->at("peakMB"));
    return text;
}

// One whole run of the program's own entry at `recordsPerType`: its "lists" and "stall" seconds, or nothing
// (after printing why) when it wrote no summary.
std::optional<Times> entryTour(const std::filesystem::path& folder, long recordsPerType, bool fresh) {
    std::vector<std::string> arguments{"--run-folder", folder.string(), "--records", std::to_string(recordsPerType)};
    if (fresh) arguments.push_back("--fresh");
    testsupport::ChildRun child(TARVELLE_RUN_PATH, arguments);
    if (!child.waitForLine("summary: ", kRunLimit)) {
        std::cout << "a run at " << recordsPerType << " records a type wrote no summary:\n"
                  << child.text() << std::flush;
        child.wait();
        return std::nullopt;
    }
    child.wait();
    // The tour's own lines give milliseconds: "lists: ... opened in 0.052s", "stall: the longest 0.081s (...)".
    static const std::regex lists(R"(opened in ([0-9]+\.[0-9]+)s)");
    static const std::regex stall(R"(the longest ([0-9]+\.[0-9]+)s \((.*)\))");
    std::smatch listsMatch, stallMatch;
    const std::string listsLine = lineStarting(child.text(), "lists: ");
    const std::string stallLine = lineStarting(child.text(), "stall: ");
    if (!std::regex_search(listsLine, listsMatch, lists) || !std::regex_search(stallLine, stallMatch, stall)) {
        std::cout << "a run at " << recordsPerType << " records a type printed no lists or stall line" << std::endl;
        return std::nullopt;
    }
    std::cout << "  longest stall in " << stallMatch[2] << std::endl;
    return Times{{"lists", std::stod(listsMatch[1])}, {"stall", std::stod(stallMatch[1])}};
}

// The --lists mode: the list steps at two sizes, alternating; 0 when every run gave its figures.
int compareLists(const std::filesystem::path& folder, int runs, long largeRecords) {
    std::vector<Times> small, large;
    for (int index = 0; index < runs; ++index) {
        for (const long records : {kStartRecordsPerType, largeRecords}) {
            const auto run = entryTour(folder / std::to_string(records), records, index == 0);
            std::printf("run %d at %ld records a type: lists %s s, stall %s s (load %s)\n", index + 1, records,
                        seconds(run, "lists").c_str(), seconds(run, "stall").c_str(), loadAverage().c_str());
            std::fflush(stdout);
            if (run) (records == largeRecords ? large : small).push_back(*run);
        }
    }
    if (small.empty() || large.empty()) return 1;
    const Times smallMedians = medians(small), largeMedians = medians(large);
    double longest = 0;
    for (const auto& run : large) longest = std::max(longest, run.at("stall"));
    std::printf("lists: %.3f s at %ld, %.3f s at %ld records a type: %.2fx; stall (median) %.3f s and %.3f s; "
                "longest stall at %ld: %.3f s\n",
                smallMedians.at("lists"), kStartRecordsPerType, largeMedians.at("lists"), largeRecords,
                largeMedians.at("lists") / smallMedians.at("lists"), smallMedians.at("stall"), largeMedians.at("stall"),
                largeRecords, longest);
    return small.size() == static_cast<std::size_t>(runs) && large.size() == static_cast<std::size_t>(runs) ? 0 : 1;
}

// The processor seconds process `pid` has used so far, all its threads or (`mainThread`) its main thread alone
// (utime and stime of its /proc stat); 0 when they cannot be read.
double processorSeconds(pid_t pid, bool mainThread) {
    const auto id = std::to_string(pid);
    std::ifstream stat("/proc/" + id + (mainThread ? "/task/" + id : std::string()) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    // The fields after the command's name, from the third (the state): utime and stime are the 14th and 15th.
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The main job's first sync: a cold whole run of the entry at `recordsPerType`, its records a second ("rate")
// from its sync line, and the processor time a record of the whole process ("cpuMs") and of its main thread
// ("mainMs"), in milliseconds a thousand records, over the part of the sync the tour waited for (from its
// first tab screen to the sync line; that part's records counted at the sync's mean rate). Nothing (after
// printing why) when it printed no sync line.
std::optional<Times> entrySync(const std::filesystem::path& folder, long recordsPerType) {
    testsupport::ChildRun child(
        TARVELLE_RUN_PATH, {"--run-folder", folder.string(), "--fresh", "--records", std::to_string(recordsPerType)});
    const bool shown = child.waitForLine("1 first tab: ", kRunLimit);
    const double processStart = processorSeconds(child.pid(), false), mainStart = processorSeconds(child.pid(), true);
    const bool synced = shown && child.waitForLine("2 sync: ", kRunLimit);
    const double processEnd = processorSeconds(child.pid(), false), mainEnd = processorSeconds(child.pid(), true);
    child.signal(SIGTERM);
    child.wait(kRunLimit);
    static const std::regex sync(
        R"(\(([0-9]+) records\); the sync ran ([0-9]+\.[0-9]+)s.* ([0-9]+\.[0-9]+)s waited for)");
    std::smatch match;
    const std::string line = lineStarting(child.text(), "2 sync: ");
    if (!synced || !std::regex_search(line, match, sync)) {
        std::cout << "a run at " << recordsPerType << " records a type printed no sync line:\n"
                  << child.text() << std::flush;
        return std::nullopt;
    }
    const double records = std::stod(match[1]), seconds = std::stod(match[2]), waited = std::stod(match[3]);
    const double waitedRecords = records * waited / seconds / 1000;
    return Times{{"rate", records / seconds},
                 {"seconds", seconds},
                 {"records", records},
                 {"cpuMs", (processEnd - processStart) * 1000 / waitedRecords},
                 {"mainMs", (mainEnd - mainStart) * 1000 / waitedRecords}};
}

// PrimingBench's end-to-end rate at 10,000 records (records a second), or nothing (after printing why).
std::optional<double> primingRate() {
    testsupport::ChildRun child(PRIMING_BENCH_PATH,
                                {"--benchmark_filter=BM_PrimingAgainstRawInserts/10000/", "--benchmark_format=json"});
    if (child.wait(kRunLimit) == 0) {
        if (const auto json = platform::foundation::parseJSON(child.text())) {
            const auto& benchmarks = (*json)["benchmarks"];
            if (benchmarks.is_array() && !benchmarks.empty() && benchmarks[0].contains("e2e_records_per_s")) {
                return benchmarks[0]["e2e_records_per_s"].get<double>();
            }
        }
    }
    std::cout << "PrimingBench gave no end-to-end rate:\n" << child.text() << std::flush;
    return std::nullopt;
}

// "<median> (<least> to <most>)" of `values`, each printed with `format`. REQUIRES: `values` is not empty.
std::string spread(const std::vector<double>& values, const char* format) {
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const std::string pattern = std::string(format) + " (" + format + " to " + format + ")";
    char text[96];
    std::snprintf(text, sizeof text, pattern.c_str(), median(values), *least, *most);
    return text;
}

// The --sync mode: the main job's sync beside PrimingBench's, alternating; 0 when every round gave its figures.
int compareSyncs(const std::filesystem::path& folder, int rounds, long recordsPerType) {
    std::vector<double> mainRates, primingRates, ratios, processorMs, mainThreadMs;
    for (int index = 0; index < rounds; ++index) {
        std::optional<Times> run;
        std::optional<double> priming;
        if (index % 2 == 0) {
            run = entrySync(folder, recordsPerType);
            priming = primingRate();
        } else {
            priming = primingRate();
            run = entrySync(folder, recordsPerType);
        }
        const auto text = [](bool known, const char* format, double value) {
            char printed[32] = "-";
            if (known) std::snprintf(printed, sizeof printed, format, value);
            return std::string(printed);
        };
        std::printf(
            "round %d (%s first): the main job's sync %s records a second (%s records in %s s; processor %s ms a "
            "thousand records, its main thread %s), PrimingBench %s records a second, ratio %s (load %s)\n",
            index + 1, index % 2 == 0 ? "the main job" : "PrimingBench",
            text(run.has_value(), "%.0f", run ? run->at("rate") : 0).c_str(),
            text(run.has_value(), "%.0f", run ? run->at("records") : 0).c_str(),
            text(run.has_value(), "%.2f", run ? run->at("seconds") : 0).c_str(),
            text(run.has_value(), "%.0f", run ? run->at("cpuMs") : 0).c_str(),
            text(run.has_value(), "%.0f", run ? run->at("mainMs") : 0).c_str(),
            text(priming.has_value(), "%.0f", priming.value_or(0)).c_str(),
            text(run && priming, "%.3f", run && priming ? run->at("rate") / *priming : 0).c_str(),
            loadAverage().c_str());
        std::fflush(stdout);
        if (run) {
            mainRates.push_back(run->at("rate"));
            processorMs.push_back(run->at("cpuMs"));
            mainThreadMs.push_back(run->at("mainMs"));
        }
        if (priming) primingRates.push_back(*priming);
        if (run && priming) ratios.push_back(run->at("rate") / *priming);
    }
    if (mainRates.empty() || primingRates.empty()) return 1;
    std::printf("sync: the main job %s records a second, PrimingBench %s: %.3f; the rounds' own ratios: median %s\n",
                spread(mainRates, "%.0f").c_str(), spread(primingRates, "%.0f").c_str(),
                median(mainRates) / median(primingRates), ratios.empty() ? "-" : spread(ratios, "%.3f").c_str());
    std::printf(
        "the main job's processor time while the tour waited for its sync: %s ms a thousand records, its main "
        "thread %s\n",
        spread(processorMs, "%.0f").c_str(), spread(mainThreadMs, "%.0f").c_str());
    return ratios.size() == static_cast<std::size_t>(rounds) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::program::ProgramRun programRun;
    int starts = 5;
    long recordsPerType = 3334;
    int listRuns = 0;
    long listRecords = 5000;
    int syncRounds = 0;
    long syncRecords = 5000;
    std::string record;
    std::filesystem::path recordFolder, recordOutput;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--starts") starts = std::stoi(argv[index + 1]);
        if (option == "--records-per-type") recordsPerType = std::stol(argv[index + 1]);
        if (option == "--lists") listRuns = std::stoi(argv[index + 1]);
        if (option == "--lists-records") listRecords = std::stol(argv[index + 1]);
        if (option == "--sync") syncRounds = std::stoi(argv[index + 1]);
        if (option == "--sync-records") syncRecords = std::stol(argv[index + 1]);
        if (option == "--record") record = argv[index + 1];
        if (option == "--run-folder") recordFolder = argv[index + 1];
        if (option == "--output") recordOutput = argv[index + 1];
    }
    corvessa::Logger::setLogAction(nullptr);
    if (!record.empty()) return recordStart(recordFolder, record == "cold", recordOutput);
    const auto folder = std::filesystem::temp_directory_path() / "RunnerBench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    std::cout << "load average at the start: " << loadAverage() << std::endl;
    if (listRuns > 0 || syncRounds > 0) {
        const int status = listRuns > 0 ? compareLists(folder, listRuns, listRecords)
                                        : compareSyncs(folder / "sync", syncRounds, syncRecords);
        std::cout << "load average at the end: " << loadAverage() << std::endl;
        std::filesystem::remove_all(folder);
        return status;
    }

    std::vector<std::filesystem::path> inputFiles;
    testsupport::PlatformServer server;
    try {
        // In the starts' own run folder, so that the port the starts' stores name in their keys is the one the
        // recorded keys name.
        std::vector<std::pair<bench::RecordedStart, bench::RecordedStart>> recordings;
        for (int index = 0; index < starts; ++index) {
            auto cold = recordedStart(folder / "entry", true);
            auto warm = recordedStart(folder / "entry", false);
            std::cout << "recording " << index + 1 << ", until the first tab screen: a cold start's requests "
                      << cold.requests.size() << " (" << requestKinds(cold.requests) << ") in "
                      << replayRounds(cold.requests) << " rounds; a warm start's " << warm.requests.size() << " ("
                      << requestKinds(warm.requests) << ") in " << replayRounds(warm.requests)
                      << " rounds, and it read " << valuesRead(warm) << " values of the runtime's stores" << std::endl;
            recordings.emplace_back(std::move(cold), std::move(warm));
        }
        testsupport::startDemoMode(server, kStartRecordsPerType);
        // The replayed requests carry blanked tokens: the floor's own server does not check them.
        server.requireAccessTokens(false);
        bench::RunnerFloorInputs inputs;
        inputs.serverBaseURL = server.baseURL();
        inputs.certificateAuthorityPEM = server.certificateAuthorityPEM();
        inputs.worker = bench::workerFloor(testsupport::WorkerFixture::load());
        for (auto& [cold, warm] : recordings) {
            inputs.cold = std::move(cold);
            inputs.warm = std::move(warm);
            inputFiles.push_back(folder / ("floor-inputs-" + std::to_string(inputFiles.size() + 1) + ".json"));
            inputs.write(inputFiles.back());
        }
    } catch (const std::exception& error) {
        std::cout << "no floor inputs: " << error.what() << std::endl;
        return 1;
    }

    const auto entryFolder = folder / "entry";
    std::vector<Times> coldFloor, warmFloor, entryCold, entryWarm;
    std::vector<double> entryColdRatios, entryWarmRatios;
    for (int index = 0; index < starts; ++index) {
        const auto& inputsFile = inputFiles[static_cast<std::size_t>(index) % inputFiles.size()];
        const auto entryColdRun = entryStart(entryFolder, true);
        const auto coldFloorRun = floorStart(inputsFile, true, {});
        const auto entryWarmRun = entryStart(entryFolder, false);
        const auto warmFloorRun = floorStart(inputsFile, false, entryFolder / "data");
        std::printf(
            "start %d: cold %s s (%s s without the demo server; floor %s s, peak %s MB), warm %s s (%s s; floor "
            "%s s, peak %s MB); the floors replay recording %d\n",
            index + 1, seconds(entryColdRun, "start").c_str(), seconds(entryColdRun, "program").c_str(),
            seconds(coldFloorRun, "start").c_str(), megabytes(entryColdRun).c_str(),
            seconds(entryWarmRun, "start").c_str(), seconds(entryWarmRun, "program").c_str(),
            seconds(warmFloorRun, "start").c_str(), megabytes(entryWarmRun).c_str(),
            static_cast<int>(static_cast<std::size_t>(index) % inputFiles.size()) + 1);
        std::fflush(stdout);
        if (entryColdRun) entryCold.push_back(*entryColdRun);
        if (entryWarmRun) entryWarm.push_back(*entryWarmRun);
        if (coldFloorRun) coldFloor.push_back(*coldFloorRun);
        if (warmFloorRun) warmFloor.push_back(*warmFloorRun);
        if (entryColdRun && coldFloorRun) entryColdRatios.push_back(entryColdRun->at("program") / coldFloorRun->at("start"));
        if (entryWarmRun && warmFloorRun) entryWarmRatios.push_back(entryWarmRun->at("program") / warmFloorRun->at("start"));
    }
    reportEntry("cold", entryCold, coldFloor, entryColdRatios);
    reportEntry("warm", entryWarm, warmFloor, entryWarmRatios);
    std::cout << "load average after the starts: " << loadAverage() << std::endl;
    server.stop();

    for (const int limit : {1, 2, 0}) {
        std::cout << "arena limit " << (limit ? std::to_string(limit) : std::string("default")) << ": "
                  << wholeRun(folder / "whole", limit, recordsPerType) << std::endl;
    }
    std::cout << "load average at the end: " << loadAverage() << std::endl;
    std::filesystem::remove_all(folder);
    return coldFloor.empty() || warmFloor.empty() || entryCold.empty() || entryWarm.empty() ? 1 : 0;
}
