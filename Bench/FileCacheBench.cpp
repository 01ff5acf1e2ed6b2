// The host's file cache writing entries durably, beside its floor: the least program that does the same
// unavoidable work for each entry (write the file, flush it, rename it into place, flush the folder).
// (a) The start-up's feature flags: the host saves its six flags, about 300 bytes each, one after the other
// on the main thread at every start. (b) One entry of 1 MiB, the size of a large primed-records text.
// The benchmark's thread is the process's main thread, so it hands its saves over to the cache's writer
// thread (saveHandedOver), as the main thread's callers do: "main_ms" is what the saves hold the main
// thread, "durable_ms" the time until every entry is on disk (flush), beside the floor's "floor_ms" for
// writing them durably on the calling thread. Both sides write into folders of their own under the system's
// temporary folder, one round after the other. The cache is the host's (tarvelle::makeHostFileCache): it
// keeps its entries as its cryptor, the SDK's encryptor, seals them (a marker, then the entry's name and its
// text sealed with AES-256-GCM), so the floor seals each entry the same way before it writes it. The bench
// copies each entry for its save (it keeps its own for the floor), and the cache takes the key and a nonce
// (a one-shot sealer) on the calling thread and seals it on its writer as it writes it: main_ms holds the
// copy and the key's look-up, durable_ms the sealing too.
// Prints the medians per round (one start for (a), one save for (b)) and the ratios to the floor.
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Platform/Security/AESGCM.h"
#include "Tarvelle/Sources/HostFileCache.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::security::AESGCM;

// What starts an entry of the host's cache, which its cryptor sealed.
constexpr std::string_view kCryptorMarker = "FCPC1:";

// The floor's write of one entry: a new file beside the target, written, flushed, renamed over it, the folder
// flushed.
void writeDurably(const std::filesystem::path& file, std::span<const std::string_view> pieces) {
    const auto temporary = file.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (const auto piece : pieces) {
        ok = ok && ::write(fd, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    if (!ok) throw std::runtime_error("the floor could not write " + file.string());
}

std::string flagText(int flag, int round) {
    return R"({"name":"flag)" + std::to_string(flag) + R"(","scope":"Release","developerOverride":null,)" +
           R"("dataSources":[{"name":"appFlags","value":)" + (round % 2 ? "true" : "false") + "}]," +
           R"("algorithm":"firstNonNil","description":")" + std::string(160, 'd') + R"("})";
}

// Runs `rounds` rounds of `entries(round)` through the cache and the floor, one after the other; records
// the seconds of each side per round.
template <class Entries>
void compare(benchmark::State& state, int rounds, Entries entries) {
    std::vector<double> mainSeconds, durableSeconds, floorSeconds;
    for (auto _ : state) {
        testsupport::TemporaryDataRoot root("FileCacheBench.");
        const auto cache = tarvelle::makeHostFileCache(root.path() / "cache");
        const auto floorFolder = root.path() / "floor";
        std::filesystem::create_directories(floorFolder);
        const auto floorKey = AESGCM::makeKey();
        // Set on the cache's writer, read after its flush.
        const auto failed = std::make_shared<bool>(false);
        for (int round = 0; round < rounds; ++round) {
            const auto list = entries(round);
            auto start = std::chrono::steady_clock::now();
            for (const auto& [key, text] : list) {
                cache->saveHandedOver(text, key, [failed](bool stored) {
                    if (!stored) *failed = true;
                });
            }
            mainSeconds.push_back(bench::secondsSince(start));
            cache->flush();
            durableSeconds.push_back(bench::secondsSince(start));
            if (*failed) {
                state.SkipWithError("the cache could not save an entry");
                return;
            }
            start = std::chrono::steady_clock::now();
            for (const auto& [key, text] : list) {
                const std::string_view named[] = {key, text};
                const auto box = AESGCM::seal(named, floorKey);
                const std::string_view contents[] = {kCryptorMarker, box};
                writeDurably(floorFolder / key, contents);
            }
            floorSeconds.push_back(bench::secondsSince(start));
        }
    }
    const double floor = bench::median(floorSeconds);
    state.counters["main_ms"] = bench::median(mainSeconds) * 1e3;
    state.counters["durable_ms"] = bench::median(durableSeconds) * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["main_to_floor"] = bench::median(mainSeconds) / floor;
    state.counters["durable_to_floor"] = bench::median(durableSeconds) / floor;
}

void BM_StartUpFlagSavesAgainstFloor(benchmark::State& state) {
    compare(state, 50, [](int round) {
        std::vector<std::pair<std::string, std::string>> flags;
        for (int flag = 0; flag < 6; ++flag) flags.emplace_back("flag" + std::to_string(flag), flagText(flag, round));
        return flags;
    });
}
BENCHMARK(BM_StartUpFlagSavesAgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LargeEntrySaveAgainstFloor(benchmark::State& state) {
    compare(state, 30, [](int round) {
        return std::vector<std::pair<std::string, std::string>>{
            {"Quintarel.PrimedRecords", std::string(1 << 20, static_cast<char>('a' + round % 26))}};
    });
}
BENCHMARK(BM_LargeEntrySaveAgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
