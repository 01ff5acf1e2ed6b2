// Offline priming of N records end to end beside raw upserts of the same rows. The end-to-end run: the
// runtime service manager's worker (the fixture application) booted from the local HTTPS platform
// server, then one full sync of a primer: the server's priming list in pages over HTTPS, chunks of 50
// through the primer aggregator and the test destination primer into the worker's priming service (one
// batch request and one store write a chunk, into the SQLCipher store), and the naming of each chunk
// through the worker's "getRecords". Two raw references: the rows the sync stored, upserted with one
// prepared statement (the store's own upsert text) in one transaction into a new database with the store's
// SQLCipher settings and schema; and the same a chunk to a transaction (raw_chunked_records_per_s), the most
// a sync that commits each chunk could reach with its rows in hand. The floor that keeps one chunk at a time (chunk_floor_records_per_s) is the least
// program doing the sync's unavoidable work with the same requests, one chunk after the other over one
// kept-alive connection: it pages the server's priming list (each page parsed for its ids and its next
// token), and for each chunk of 50 ids sends the same HTTPS batch request, parses its answer, upserts each
// record's text (the store's own upsert statement) in one transaction into a new database with the
// store's settings and schema, and names the chunk by reading its rows back and parsing each for its name
// and subtitle; e2e_to_chunk_floor compares the sync with it.
//
// The peak resident set when the sync ends (peak_rss_MiB) is the run's own: the process's high-water mark is
// set back to its present resident set before each run (Linux's /proc/self/clear_refs). The peak's growth a
// record is measured apart, by BM_PrimingSyncPeak, which the program runs first: the same sync of N records
// alone, 10,000 then 100,000 in the process, with nothing read back before or between them (the raw
// references and the floor read the stored rows back and keep copies of their own, and what the allocator
// keeps of those would stand in a later sync's baseline); its 100,000-record run gives the growth from
// 10,000 (peak_growth_KiB_per_record). The program starts as the host's entry does (Bench/ProgramMain.h).
#include "Bench/PlainSession.h"
#include "Bench/ProgramMain.h"
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Quintarel/Classes/Presentation/Download/ChunkedPriming.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/Priming/PrimingStack.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Rows = std::vector<std::pair<std::string, std::string>>;

constexpr long kPageSize = 2000;

void check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// A database keyed like the store, with its journal settings.
sqlite3* openKeyed(const std::filesystem::path& file, int flags) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.c_str(), &db, flags, nullptr), db);
    const auto key = testsupport::PrimingStack::storeKey();
    check(sqlite3_key(db, key.data(), static_cast<int>(key.size())), db);
    return db;
}

// The record rows of the store's file.
Rows storedRecords(const std::filesystem::path& file) {
    sqlite3* db = openKeyed(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT key, data FROM dastrel_data WHERE key >= 'UiApi::RecordRepresentation:' AND "
                             "key < 'UiApi::RecordRepresentation;'",
                             -1, &statement, nullptr),
          db);
    Rows rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// A new database at `file` with the store's settings (each commit flushed, as the store's are) and schema.
sqlite3* createStoreDatabase(const std::filesystem::path& file) {
    sqlite3* db = openKeyed(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr), db);
    for (const auto& [version, statements] : dastrel::MIGRATIONS()) {
        for (const auto& sql : statements) check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
    }
    return db;
}

// Inserts rows [begin, end) with the prepared `statement`.
void insertRows(sqlite3* db, sqlite3_stmt* statement, Rows::const_iterator begin, Rows::const_iterator end) {
    for (auto row = begin; row != end; ++row) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, row->first.c_str(), static_cast<int>(row->first.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, row->second.c_str(), static_cast<int>(row->second.size()), SQLITE_STATIC);
        check(sqlite3_step(statement), db);
    }
}

// The statement the store runs for an upsert of a record row by key.
constexpr const char* kUpsert =
    R"(INSERT INTO "dastrel_data" ("key", "data", "metadata") VALUES (?, ?, NULL) ON CONFLICT ("key") DO UPDATE SET )"
    R"("data" = excluded."data", "metadata" = excluded."metadata")";
const std::string kRecordPrefix = "UiApi::RecordRepresentation:";

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    return statement;
}

sqlite3_stmt* prepareInsert(sqlite3* db) { return prepare(db, kUpsert); }

// Seconds to insert `rows` into a new database at `file` with the store's settings and schema, in
// transactions of `perTransaction` rows (0: all in one).
double insertRaw(const std::filesystem::path& file, const Rows& rows, std::size_t perTransaction) {
    sqlite3* db = createStoreDatabase(file);
    const auto start = Clock::now();
    sqlite3_stmt* statement = prepareInsert(db);
    const std::size_t step = perTransaction == 0 ? rows.size() : perTransaction;
    for (std::size_t first = 0; first < rows.size(); first += step) {
        const auto begin = rows.begin() + static_cast<long>(first);
        const auto end = rows.begin() + static_cast<long>(std::min(rows.size(), first + step));
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        insertRows(db, statement, begin, end);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_finalize(statement);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close_v2(db);
    return seconds;
}

// GETs `target` from `server` and parses the answer. Throws std::runtime_error on a failure or another status.
platform::foundation::JSON getJSON(platform::net::URLSession& session, const testsupport::PlatformServer& server,
                                   const std::string& target) {
    const auto url = platform::foundation::URL::fromString(server.url(target));
    if (!url) throw std::runtime_error("not a URL: " + target);
    const auto response = bench::sendAndWait(session, platform::foundation::URLRequest(*url), std::chrono::seconds(60));
    if (response.response.statusCode() != 200) throw std::runtime_error("the request for " + target + " failed");
    auto json = platform::foundation::parseJSON(response.body);
    if (!json) throw std::runtime_error("the answer for " + target + " is no JSON");
    return std::move(*json);
}

// The ids of the server's priming list, each type's in list order: every page parsed, the next one asked for
// with the token the last one gave.
std::vector<std::vector<std::string>> primingListIds(platform::net::URLSession& session,
                                                     const testsupport::PlatformServer& server) {
    std::map<std::string, std::vector<std::string>> byType;
    std::string target = "/services/data/v56.0/connect/packlet/priming-records";
    for (bool more = true; more;) {
        const auto page = getJSON(session, server, target);
        for (const auto& [type, list] : page.at("primingRecords").items()) {
            for (const auto& entry : list.at("primed")) byType[type].push_back(entry.at("id").get<std::string>());
        }
        const auto& token = page.at("relayToken");
        more = token.is_string();
        if (more) {
            target = "/services/data/v56.0/connect/packlet/priming-records?relayToken=" +
                     platform::foundation::percentEncode(token.get<std::string>(),
                                                         platform::foundation::URLPosition::queryItem);
        }
    }
    std::vector<std::vector<std::string>> lists;
    for (auto& [type, ids] : byType) lists.push_back(std::move(ids));
    return lists;
}

// The value of field `name` of a stored record's text, or "".
std::string fieldValue(const platform::foundation::JSON& record, const char* name) {
    const auto fields = record.find("fields");
    if (fields == record.end() || !fields->contains(name)) return {};
    const auto& value = (*fields)[name]["value"];
    return value.is_string() ? value.get<std::string>() : std::string();
}

struct ChunkFloorRun {
    double seconds = 0;
    std::size_t stored = 0;  // records upserted
    std::size_t named = 0;   // records read back with a name
};

// The chunk floor (see the top of the file) into a new database at `file`.
ChunkFloorRun chunkFloor(platform::net::URLSession& session, const testsupport::PlatformServer& server,
                         const std::filesystem::path& file) {
    sqlite3* db = createStoreDatabase(file);
    ChunkFloorRun run;
    const auto start = Clock::now();
    sqlite3_stmt* upsert = prepare(db, kUpsert);
    sqlite3_stmt* read = prepare(db, "SELECT data FROM dastrel_data WHERE key = ?");
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& ids : primingListIds(session, server)) {
        for (std::size_t first = 0; first < ids.size(); first += quintarel::ChunkedPriming::kChunkSize) {
            const auto end = std::min(ids.size(), first + quintarel::ChunkedPriming::kChunkSize);
            std::string joined;
            for (std::size_t index = first; index < end; ++index) {
                if (!joined.empty()) joined += ',';
                joined += platform::foundation::percentEncode(ids[index], platform::foundation::URLPosition::pathSegment);
            }
            const auto answer = getJSON(session, server, "/services/data/v58.0/ui-api/records/batch/" + joined);
            Rows rows;
            for (const auto& result : answer.at("results")) {
                if (result.value("statusCode", 0) != 200) continue;
                const auto& record = result.at("result");
                rows.emplace_back(kRecordPrefix + record.at("id").get<std::string>(), record.dump());
            }
            check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
            insertRows(db, upsert, rows.begin(), rows.end());
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            run.stored += rows.size();
            for (const auto& [key, data] : rows) {
                sqlite3_reset(read);
                sqlite3_bind_text(read, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
                if (sqlite3_step(read) != SQLITE_ROW) continue;
                const auto record =
                    platform::foundation::parseJSON(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
                if (!record) continue;
                names.emplace_back(fieldValue(*record, "Name"), fieldValue(*record, "Subtitle"));
            }
        }
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(read);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.named = names.size();
    sqlite3_close_v2(db);
    return run;
}

std::size_t primedCount(const quintarel::QuintarelPrimer& primer) {
    std::size_t count = 0;
    for (const auto& [type, records] : primer.primedRecords()->records.get()) count += records.size();
    return count;
}

// Processor time of the whole process (every thread, the in-process server's too), in seconds.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Context switches of the whole process so far (every thread, voluntary and forced).
double contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw) + static_cast<double>(usage.ru_nivcsw);
}

// The high-water mark of the process's resident set since it started or was last set back, in KiB ("VmHWM"
// of /proc/self/status). Throws std::runtime_error when it cannot be read.
double peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6));
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

// Sets the high-water mark of the resident set back to the present resident set. Throws std::runtime_error
// when the kernel refuses.
void resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    if (!clear) throw std::runtime_error("the peak resident set cannot be set back");
}

// The peak resident set (KiB) of BM_PrimingSyncPeak's last run of each N in this process.
std::map<long, double>& peaksBySize() {
    static std::map<long, double> peaks;
    return peaks;
}

// A stack of `count` records of one type, booted: the server's log and the harness's lines not kept, as the
// sync reads neither.
std::unique_ptr<testsupport::PrimingStack> bootedStack(long count) {
    auto stack = std::make_unique<testsupport::PrimingStack>("PrimingBench.");
    stack->logger()->setKeepsLines(false);
    stack->server().setKeepsRequests(false);
    stack->setRecordSet({{"Account", count}}, kPageSize);
    stack->boot();
    return stack;
}

// The sync alone: its peak resident set, and the growth a record from the last smaller N this benchmark ran.
void BM_PrimingSyncPeak(benchmark::State& state) {
    const auto count = static_cast<long>(state.range(0));
    double peakKiB = 0;
    for (auto _ : state) {
        resetPeakResident();
        const auto stack = bootedStack(count);
        auto primer = stack->makePrimer();
        stack->sync(*primer);
        peakKiB = peakResidentKiB();
        if (primedCount(*primer) != static_cast<std::size_t>(count)) {
            state.SkipWithError("the sync did not prime every record");
            return;
        }
    }
    state.counters["peak_rss_MiB"] = peakKiB / 1024;
    const auto& peaks = peaksBySize();
    if (const auto smaller = peaks.lower_bound(count); smaller != peaks.begin()) {
        const auto& [size, peak] = *std::prev(smaller);
        state.counters["peak_growth_KiB_per_record"] = (peakKiB - peak) / static_cast<double>(count - size);
    }
    peaksBySize()[count] = peakKiB;
}
BENCHMARK(BM_PrimingSyncPeak)->Arg(10'000)->Arg(100'000)->Iterations(1)->Apply(bench::withLeastAndMost)->Unit(benchmark::kSecond);

void BM_PrimingAgainstRawInserts(benchmark::State& state) {
    const auto count = static_cast<long>(state.range(0));
    double primingSeconds = 0;
    double rawSeconds = 0;
    double chunkedSeconds = 0;
    double chunkFloorSeconds = 0;
    double peakKiB = 0;
    double primingProcessorSeconds = 0;
    double chunkFloorProcessorSeconds = 0;
    double primingSwitches = 0;
    double chunkFloorSwitches = 0;
    for (auto _ : state) {
        resetPeakResident();
        const auto booted = bootedStack(count);
        auto& stack = *booted;
        auto primer = stack.makePrimer();
        const auto start = Clock::now();
        const auto processorStart = processorSeconds();
        const auto switchesStart = contextSwitches();
        stack.sync(*primer);
        primingSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        primingProcessorSeconds += processorSeconds() - processorStart;
        primingSwitches += contextSwitches() - switchesStart;
        // Before the floor's rows are read back, which would add their own copies.
        peakKiB = peakResidentKiB();
        const auto rows = storedRecords(stack.storeFile());
        if (primedCount(*primer) != static_cast<std::size_t>(count) || rows.size() != static_cast<std::size_t>(count)) {
            state.SkipWithError("the sync did not prime every record");
            return;
        }
        const auto rawFile = stack.storeFile().parent_path().parent_path() / "raw.db";
        rawSeconds += insertRaw(rawFile, rows, 0);
        // The same rows a chunk to a transaction, as the sync writes them: what the chunking costs.
        const auto chunkedFile = rawFile.parent_path() / "raw-chunked.db";
        chunkedSeconds += insertRaw(chunkedFile, rows, quintarel::ChunkedPriming::kChunkSize);
        const auto session = bench::plainSession(stack.server().certificateAuthorityPEM());
        const auto floorProcessorStart = processorSeconds();
        const auto floorSwitchesStart = contextSwitches();
        const auto floor = chunkFloor(*session, stack.server(), rawFile.parent_path() / "chunk-floor.db");
        chunkFloorSeconds += floor.seconds;
        chunkFloorProcessorSeconds += processorSeconds() - floorProcessorStart;
        chunkFloorSwitches += contextSwitches() - floorSwitchesStart;
        if (floor.stored != static_cast<std::size_t>(count) || floor.named != static_cast<std::size_t>(count)) {
            state.SkipWithError("the chunk floor did not store and name every record");
            return;
        }
    }
    const double records = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["e2e_records_per_s"] = records / primingSeconds;
    state.counters["raw_records_per_s"] = records / rawSeconds;
    state.counters["e2e_to_raw"] = rawSeconds / primingSeconds;
    state.counters["raw_chunked_records_per_s"] = records / chunkedSeconds;
    state.counters["chunk_floor_records_per_s"] = records / chunkFloorSeconds;
    state.counters["e2e_to_chunk_floor"] = chunkFloorSeconds / primingSeconds;
    state.counters["peak_rss_MiB"] = peakKiB / 1024;
    // Processor time a chunk costs, all threads together: unlike the rates, little moved by other load.
    const double chunks = records / static_cast<double>(quintarel::ChunkedPriming::kChunkSize);
    state.counters["e2e_cpu_ms_per_chunk"] = primingProcessorSeconds * 1000 / chunks;
    state.counters["chunk_floor_cpu_ms_per_chunk"] = chunkFloorProcessorSeconds * 1000 / chunks;
    // Context switches a chunk (all threads): each thread hand-off on the way costs one or two.
    state.counters["e2e_switches_per_chunk"] = primingSwitches / chunks;
    state.counters["chunk_floor_switches_per_chunk"] = chunkFloorSwitches / chunks;
}
BENCHMARK(BM_PrimingAgainstRawInserts)->Arg(10'000)->Arg(100'000)->Iterations(1)->Apply(bench::withLeastAndMost)->Unit(benchmark::kSecond);

}  // namespace

BENCH_PROGRAM_MAIN()
