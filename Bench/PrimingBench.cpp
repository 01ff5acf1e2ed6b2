// Offline priming of N records end to end beside raw inserts of the same rows. The end-to-end run: the
// runtime service manager's worker (the fixture application) booted from the local HTTPS platform
// server, then one full sync of a primer: the server's priming list in pages over HTTPS, chunks of 50
// through the primer aggregator and the test destination primer into the worker's priming service (one
// batch request and one store write a chunk, into the SQLCipher store), and the naming of each chunk
// through the worker's "getRecords". The floor: the rows the sync stored, inserted with one prepared
// statement in one transaction into a new database with the store's SQLCipher settings and schema; beside
// it, the same inserts a chunk to a transaction (raw_chunked_records_per_s), the most a sync that commits
// each chunk could reach. The floor that keeps one chunk at a time (chunk_floor_records_per_s): for each
// chunk of 50 rows, the same HTTPS batch request for its ids, sent one after another over one kept-alive
// connection, each followed by a transaction of its rows; e2e_to_chunk_floor compares the sync with it.
//
// Run one N a process (--benchmark_filter=BM_PrimingAgainstRawInserts/10000/), so that the peak resident
// set counter (taken when the sync ends) belongs to that N alone. The program applies the allocator
// settings of the host's entry (Platform/Foundation/AllocatorSettings.h) before anything else.
#include "Bench/ProgramMain.h"
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Quintarel/Classes/Presentation/Download/ChunkedPriming.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/Priming/PrimingStack.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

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

sqlite3_stmt* prepareInsert(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO dastrel_data (key, data, metadata) VALUES (?, ?, NULL)", -1, &statement,
                             nullptr),
          db);
    return statement;
}

// Seconds to insert `rows` into a new database at `file` with the store's settings and schema, in
// transactions of `perTransaction` rows (0: all in one). Before each transaction `beforeChunk` runs
// with the chunk's rows (and is timed with them).
double insertRaw(const std::filesystem::path& file, const Rows& rows, std::size_t perTransaction,
                 const std::function<void(Rows::const_iterator, Rows::const_iterator)>& beforeChunk = nullptr) {
    sqlite3* db = createStoreDatabase(file);
    const auto start = Clock::now();
    sqlite3_stmt* statement = prepareInsert(db);
    const std::size_t step = perTransaction == 0 ? rows.size() : perTransaction;
    for (std::size_t first = 0; first < rows.size(); first += step) {
        const auto begin = rows.begin() + static_cast<long>(first);
        const auto end = rows.begin() + static_cast<long>(std::min(rows.size(), first + step));
        if (beforeChunk) beforeChunk(begin, end);
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        insertRows(db, statement, begin, end);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_finalize(statement);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close_v2(db);
    return seconds;
}

// Sends the batch request for the ids of rows [begin, end) and waits for its answer.
void fetchBatch(platform::net::URLSession& session, const testsupport::PlatformServer& server,
                Rows::const_iterator begin, Rows::const_iterator end) {
    static const std::string kPrefix = "UiApi::RecordRepresentation:";
    std::string ids;
    for (auto row = begin; row != end; ++row) {
        if (!ids.empty()) ids += ',';
        ids += platform::foundation::percentEncode(row->first.substr(kPrefix.size()),
                                                   platform::foundation::URLPosition::pathSegment);
    }
    std::promise<platform::foundation::Result<platform::net::Response>> answer;
    session.dataTask(platform::foundation::URLRequest(
                         platform::foundation::URL::fromString(server.url("/services/data/v58.0/ui-api/records/batch/" + ids))
                             .value()),
                     [&answer](auto result) { answer.set_value(std::move(result)); });
    const auto result = answer.get_future().get();
    if (result.isFailure() || result.value().response.statusCode() != 200) throw std::runtime_error("batch request failed");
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

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PrimingAgainstRawInserts(benchmark::State& state) {
    const auto count = static_cast<long>(state.range(0));
    double primingSeconds = 0;
    double rawSeconds = 0;
    double chunkedSeconds = 0;
    double chunkFloorSeconds = 0;
    double peakMegabytes = 0;
    double primingProcessorSeconds = 0;
    double chunkFloorProcessorSeconds = 0;
    double primingSwitches = 0;
    double chunkFloorSwitches = 0;
    for (auto _ : state) {
        testsupport::PrimingStack stack("PrimingBench.");
        // The sync reads none of the harness's logs; kept, they would count towards the peak.
        stack.logger()->setKeepsLines(false);
        stack.server().setKeepsRequests(false);
        stack.setRecordSet({{"Account", count}}, kPageSize);
        stack.boot();
        auto primer = stack.makePrimer();
        const auto start = Clock::now();
        const auto processorStart = processorSeconds();
        const auto switchesStart = contextSwitches();
        stack.sync(*primer);
        primingSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        primingProcessorSeconds += processorSeconds() - processorStart;
        primingSwitches += contextSwitches() - switchesStart;
        // Before the floor's rows are read back, which would add their own copies.
        peakMegabytes = peakResidentMegabytes();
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
        platform::net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = stack.server().certificateAuthorityPEM();
        const auto session = platform::net::URLSession::make(configuration);
        const auto floorProcessorStart = processorSeconds();
        const auto floorSwitchesStart = contextSwitches();
        chunkFloorSeconds += insertRaw(rawFile.parent_path() / "chunk-floor.db", rows,
                                       quintarel::ChunkedPriming::kChunkSize, [&](auto begin, auto end) {
                                           fetchBatch(*session, stack.server(), begin, end);
                                       });
        chunkFloorProcessorSeconds += processorSeconds() - floorProcessorStart;
        chunkFloorSwitches += contextSwitches() - floorSwitchesStart;
    }
    const double records = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["e2e_records_per_s"] = records / primingSeconds;
    state.counters["raw_records_per_s"] = records / rawSeconds;
    state.counters["e2e_to_raw"] = rawSeconds / primingSeconds;
    state.counters["raw_chunked_records_per_s"] = records / chunkedSeconds;
    state.counters["chunk_floor_records_per_s"] = records / chunkFloorSeconds;
    state.counters["e2e_to_chunk_floor"] = chunkFloorSeconds / primingSeconds;
    state.counters["peak_rss_MB"] = peakMegabytes;
    // Processor time a chunk costs, all threads together: unlike the rates, little moved by other load.
    const double chunks = records / static_cast<double>(quintarel::ChunkedPriming::kChunkSize);
    state.counters["e2e_cpu_ms_per_chunk"] = primingProcessorSeconds * 1000 / chunks;
    state.counters["chunk_floor_cpu_ms_per_chunk"] = chunkFloorProcessorSeconds * 1000 / chunks;
    // Context switches a chunk (all threads): each thread hand-off on the way costs one or two.
    state.counters["e2e_switches_per_chunk"] = primingSwitches / chunks;
    state.counters["chunk_floor_switches_per_chunk"] = chunkFloorSwitches / chunks;
}
BENCHMARK(BM_PrimingAgainstRawInserts)->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCH_PROGRAM_MAIN()
