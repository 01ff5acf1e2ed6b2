// The record store beside raw SQLCipher: batch writes of 100,000 records of about 1 KB of JSON through
// the store against the same upserts in one transaction into a database with the same settings; 10,000
// such records written 50 to a batch, as a sync writes its chunks (and 2,000 written one to a batch),
// against the same upserts committed as many to a transaction; and the latency of reading one record by key.
//
// The floor of the writes is the least program that puts the same rows into the same kind of file: one
// connection keyed and set up as the store's (key, plaintext header, salt, WAL, synchronous FULL, the
// store's schema), one prepared statement (the store's own upsert text), the rows bound and stepped inside
// BEGIN/COMMIT. On both sides the clock covers the same span: from the first transaction's start to the
// last one's commit. The rows are made, and the store or the file opened, before the clock starts; the
// close comes after it.
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Platform/Foundation/JSON.h"

#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dastrel::SQLiteStore;
using dastrel::SQLiteValue;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 100'000;
const std::string kKey(32, '\x5A');
const std::string kSalt(16, '\x11');

std::string recordKey(int i) { return "UiApi::RecordRepresentation:001" + std::to_string(1'000'000 + i); }

std::string recordJSON(int i) {
    std::string json = R"({"apiName":"Account","id":")" + std::to_string(i) + R"(","fields":{"Name":{"value":")";
    json += std::string(900, static_cast<char>('a' + i % 26));
    json += R"("},"Phone":{"value":"555-0100"}},"lastModifiedDate":"2026-12-17T08:00:00.000Z"})";
    return json;
}

std::filesystem::path freshFolder(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() / ("store-bench-" + name);
    std::filesystem::remove_all(folder);
    return folder;
}

std::shared_ptr<SQLiteStore> openStore(const std::filesystem::path& folder) {
    return SQLiteStore::open(
        {folder, SQLiteStore::EncryptionOption::keyAndSalt([](auto) { return kKey; }, [](auto) { return kSalt; })});
}

// Records [first, first + count) as one upsert.
std::vector<dastrel::SQLiteOperation> upsertOf(int count, int first = 0) {
    dastrel::SQLiteUpsert upsert{"dastrel_data", "key", {"key"}, {"key", "data", "metadata"}, {}, {}};
    upsert.rows.reserve(static_cast<std::size_t>(count));
    for (int i = first; i < first + count; ++i) {
        upsert.rows.push_back(
            {SQLiteValue::string(recordKey(i)), SQLiteValue::string(recordJSON(i)), SQLiteValue::null()});
    }
    std::vector<dastrel::SQLiteOperation> operations;
    operations.push_back(std::move(upsert));  // a braced list would copy every row
    return operations;
}

void runBatch(SQLiteStore& store, std::vector<dastrel::SQLiteOperation> operations) {
    std::promise<std::optional<std::string>> done;
    store.batchOperations(std::move(operations),
                          [&](const std::optional<std::string>& error) { done.set_value(error); });
    if (auto error = done.get_future().get()) throw std::runtime_error(*error);
}

// The statement the store runs for an upsert of these columns by key.
constexpr const char* kUpsert =
    R"(INSERT INTO "dastrel_data" ("key", "data", "metadata") VALUES (?, ?, ?) ON CONFLICT ("key") DO UPDATE SET )"
    R"("data" = excluded."data", "metadata" = excluded."metadata")";

void check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The same file settings and schema as the store: key, 32-byte plaintext header, salt, WAL, synchronous
// FULL (each commit flushed), and the store's tables and indexes; `perTransaction` rows a transaction (0:
// all in one). Returns the seconds from the first transaction's start to the last one's commit.
double writeRaw(const std::filesystem::path& folder, int count, int perTransaction = 0) {
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((folder / "raw.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db);
    check(sqlite3_key(db, kKey.data(), static_cast<int>(kKey.size())), db);
    check(sqlite3_exec(db, "PRAGMA cipher_plaintext_header_size = 32", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA cipher_salt = \"x'11111111111111111111111111111111'\"", nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr), db);
    for (const auto& [version, statements] : dastrel::MIGRATIONS()) {
        for (const auto& sql : statements) check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
    }
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) rows.emplace_back(recordKey(i), recordJSON(i));
    const auto start = Clock::now();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, kUpsert, -1, &statement, nullptr), db);
    int inTransaction = 0;
    for (const auto& [key, data] : rows) {
        if (perTransaction > 0 && inTransaction++ == perTransaction) {
            check(sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr), db);
            inTransaction = 1;
        }
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, data.c_str(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_null(statement, 3);
        check(sqlite3_step(statement), db);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double written = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close_v2(db);
    return written;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The store's and the raw writes' records a second over every iteration, and their ratio.
void reportRates(benchmark::State& state, int records, double storeSeconds, double rawSeconds) {
    const double written = records * static_cast<double>(state.iterations());
    const double storeRate = written / storeSeconds;
    const double rawRate = written / rawSeconds;
    state.counters["store_records_per_s"] = storeRate;
    state.counters["raw_records_per_s"] = rawRate;
    state.counters["store_to_raw"] = storeRate / rawRate;
}

void BM_BatchWriteAgainstRaw(benchmark::State& state) {
    double storeSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto storeFolder = freshFolder("store");
        auto rawFolder = freshFolder("raw");
        {
            auto store = openStore(storeFolder);
            auto operations = upsertOf(kRecords);
            const auto start = Clock::now();
            runBatch(*store, std::move(operations));
            storeSeconds += seconds(Clock::now() - start);
        }
        rawSeconds += writeRaw(rawFolder, kRecords);
        std::filesystem::remove_all(storeFolder);
        std::filesystem::remove_all(rawFolder);
    }
    reportRates(state, kRecords, storeSeconds, rawSeconds);
}
BENCHMARK(BM_BatchWriteAgainstRaw)->Iterations(2)->Unit(benchmark::kMillisecond);

// Arguments: the records, the records a batch.
void BM_ChunkedWriteAgainstRaw(benchmark::State& state) {
    const auto records = static_cast<int>(state.range(0));
    const auto chunk = static_cast<int>(state.range(1));
    double storeSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto storeFolder = freshFolder("store-chunked");
        auto rawFolder = freshFolder("raw-chunked");
        {
            auto store = openStore(storeFolder);
            std::vector<std::vector<dastrel::SQLiteOperation>> chunks;
            for (int first = 0; first < records; first += chunk) chunks.push_back(upsertOf(chunk, first));
            auto start = Clock::now();
            for (auto& batch : chunks) runBatch(*store, std::move(batch));
            storeSeconds += seconds(Clock::now() - start);
        }
        rawSeconds += writeRaw(rawFolder, records, chunk);
        std::filesystem::remove_all(storeFolder);
        std::filesystem::remove_all(rawFolder);
    }
    reportRates(state, records, storeSeconds, rawSeconds);
}
BENCHMARK(BM_ChunkedWriteAgainstRaw)->Args({10'000, 50})->Args({2'000, 1})->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReadOneRecordByKey(benchmark::State& state) {
    auto folder = freshFolder("read");
    auto store = openStore(folder);
    runBatch(*store, upsertOf(kRecords));
    std::mt19937 random(7);
    std::vector<double> latencies;
    for (auto _ : state) {
        int i = static_cast<int>(random() % kRecords);
        auto start = Clock::now();
        std::promise<bool> found;
        store->query(
            "SELECT data FROM dastrel_data WHERE key = ?", {SQLiteValue::string(recordKey(i))},
            [&](const dastrel::SQLiteResultSet& result) { found.set_value(result.rows.size() == 1); },
            [&](const std::string&) { found.set_value(false); });
        if (!found.get_future().get()) state.SkipWithError("record not found");
        latencies.push_back(seconds(Clock::now() - start) * 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    store.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadOneRecordByKey)->Iterations(20'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_PROGRAM_MAIN()
