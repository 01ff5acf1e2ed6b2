// Offline priming of N records end to end beside raw inserts of the same rows. The end-to-end run: the
// runtime service manager's worker (the fixture application) booted from the local HTTPS platform
// server, then one full sync of a primer: the server's priming list in pages over HTTPS, chunks of 50
// through the primer aggregator and the test destination primer into the worker's priming service (one
// batch request and one store write a chunk, into the SQLCipher store), and the naming of each chunk
// through the worker's "getRecords". The floor: the rows the sync stored, inserted with one prepared
// statement in one transaction into a new database with the store's SQLCipher settings and schema; beside
// it, the same inserts a chunk to a transaction (raw_chunked_records_per_s), the most a sync that commits
// each chunk could reach.
//
// Run one N a process (--benchmark_filter=BM_PrimingAgainstRawInserts/10000/), so that the peak resident
// set counter (taken when the sync ends) belongs to that N alone.
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Quintarel/Classes/Presentation/Download/ChunkedPriming.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "TestSupport/Priming/PrimingStack.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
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

// Seconds to insert `rows` into a new database at `file` with the store's settings and schema, in
// transactions of `perTransaction` rows (0: all in one).
double insertRaw(const std::filesystem::path& file, const Rows& rows, std::size_t perTransaction) {
    sqlite3* db = openKeyed(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr), db);
    for (const auto& [version, statements] : dastrel::MIGRATIONS()) {
        for (const auto& sql : statements) check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
    }
    const auto start = Clock::now();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO dastrel_data (key, data, metadata) VALUES (?, ?, NULL)", -1, &statement,
                             nullptr),
          db);
    std::size_t inTransaction = 0;
    for (const auto& [key, data] : rows) {
        if (perTransaction != 0 && inTransaction++ == perTransaction) {
            check(sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr), db);
            inTransaction = 1;
        }
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, data.c_str(), static_cast<int>(data.size()), SQLITE_STATIC);
        check(sqlite3_step(statement), db);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close_v2(db);
    return seconds;
}

std::size_t primedCount(const quintarel::QuintarelPrimer& primer) {
    std::size_t count = 0;
    for (const auto& [type, records] : primer.primedRecords()->records.get()) count += records.size();
    return count;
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
    double peakMegabytes = 0;
    for (auto _ : state) {
        testsupport::PrimingStack stack("PrimingBench.");
        stack.setRecordSet({{"Account", count}}, kPageSize);
        stack.boot();
        auto primer = stack.makePrimer();
        const auto start = Clock::now();
        stack.sync(*primer);
        primingSeconds += std::chrono::duration<double>(Clock::now() - start).count();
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
    }
    const double records = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["e2e_records_per_s"] = records / primingSeconds;
    state.counters["raw_records_per_s"] = records / rawSeconds;
    state.counters["e2e_to_raw"] = rawSeconds / primingSeconds;
    state.counters["raw_chunked_records_per_s"] = records / chunkedSeconds;
    state.counters["peak_rss_MB"] = peakMegabytes;
}
BENCHMARK(BM_PrimingAgainstRawInserts)->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
