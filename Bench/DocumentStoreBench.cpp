// The SDK's document store beside raw SQLCipher: 10,000 entries upserted into a soup by their external id,
// then a smart query with one bound value (a tenth of the entries match), against prepared statements
// doing the same (look up by id, update or insert, in one transaction; then the same select) on a file
// with the same settings (raw key, WAL, synchronous NORMAL) and the same table and expression indexes.
// Runs of each kind alternate in one process; the counters are the medians (ms) and both ratios.
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Platform/Foundation/Hex.h"
#include "Platform/Foundation/JSON.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::foundation::JSON;
using Clock = std::chrono::steady_clock;

// The row check further down needs this to be a multiple of ten, since entries() deals out ten
// types in turn and each type must get exactly kEntries / 10 = 1,000 entries.
constexpr int kEntries = 10'000;
constexpr int kRuns = 7;
// Thirty-two bytes, the length of a SQLCipher raw key; raw() spells them as 64 hex digits.
const std::string kKey(32, '\x3C');
const char* kQuery = "select {Records:id}, {Records:name} from {Records} where {Records:type} = ?";

// Index 3 gives id "0011000003", type "T3" and name "Record 3". Counting from 1,000,000 keeps
// every id ten characters long, and no id repeats, so in a fresh file each upsert meets an id that
// is not there yet.
std::vector<JSON> entries() {
    std::vector<JSON> all;
    all.reserve(kEntries);
    for (int index = 0; index < kEntries; ++index) {
        all.push_back(JSON{{"id", "001" + std::to_string(1'000'000 + index)},
                           {"type", "T" + std::to_string(index % 10)},
                           {"name", "Record " + std::to_string(index)}});
    }
    return all;
}

// The write-ahead log and shared-memory files go along with the database, because leftovers of an
// earlier run belong to the deleted file. Removing a file that does not exist is no error here.
std::filesystem::path freshFile(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / "document-store-bench";
    std::filesystem::create_directories(folder);
    const auto file = folder / name;
    for (const auto* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    return file;
}

// Times are in seconds until the counters turn them into milliseconds; rows lets the two sides be
// checked against each other.
struct Times {
    double upsert = 0;
    double query = 0;
    std::size_t rows = 0;
};

// Opening the file and registering the soup stay outside both timed spans, as raw() does with its
// own set-up.
Times throughStore(const std::vector<JSON>& all) {
    auto store = outside::quorvanesdk::QVVaultlyn::open(freshFile("store.db"), kKey);
    store->registerSoup("Records", {"id", "type"});
    Times times;
    auto start = Clock::now();
    store->upsertEntries(all, "Records", "id");
    times.upsert = bench::secondsSince(start);
    start = Clock::now();
    times.rows = store->query(kQuery, {"T3"}).size();
    times.query = bench::secondsSince(start);
    return times;
}

void check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    return statement;
}

// SQLITE_TRANSIENT makes SQLite copy the text, which upsertRaw relies on: the id it passes is a
// temporary string that is gone before the statement is stepped.
void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void upsertRaw(sqlite3* db, const std::vector<JSON>& all) {
    // The expression must stay the same as the one in the records_id index. Otherwise SQLite
    // cannot use that index, and each of the 10,000 look-ups would scan the table.
    auto* find = prepare(db, "SELECT id FROM records WHERE json_extract(soup, '$.id') = ? LIMIT 1");
    auto* update = prepare(db, "UPDATE records SET soup = ? WHERE id = ?");
    auto* insert = prepare(db, "INSERT INTO records (soup) VALUES (?)");
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    for (const auto& entry : all) {
        const auto text = entry.dump();
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(find);
        bindText(find, 1, entry["id"].get<std::string>());
        const bool found = sqlite3_step(find) == SQLITE_ROW;
        auto* write = found ? update : insert;
        sqlite3_reset(write);
        bindText(write, 1, text);
        // The row id is read from find while it still stands on its row, so find may not be reset
        // between its step and this line.
        if (found) sqlite3_bind_int64(write, 2, sqlite3_column_int64(find, 0));
        check(sqlite3_step(write), db);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    for (auto* statement : {find, update, insert}) sqlite3_finalize(statement);
}

std::size_t queryRaw(sqlite3* db) {
    auto* select = prepare(db,
                           "SELECT json_extract(soup, '$.id'), json_extract(soup, '$.name') FROM records "
                           "WHERE json_extract(soup, '$.type') = ?");
    bindText(select, 1, "T3");
    std::size_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        // SQLite's text pointers last only until the next step, so both are copied into strings
        // below. A missing path would give a null pointer, which std::string cannot take;
        // entries() puts both fields in every entry.
        const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        // Building an array per row gives this side result objects to make as well, and
        // DoNotOptimize keeps the compiler from dropping them.
        benchmark::DoNotOptimize(JSON::array({std::string(id), std::string(name)}));
        ++rows;
    }
    sqlite3_finalize(select);
    return rows;
}

Times raw(const std::vector<JSON>& all) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(freshFile("raw.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db);
    // In the x'...' form SQLCipher takes the 64 hex digits as the key itself and skips deriving
    // one from a passphrase.
    const auto rawKey = "x'" + platform::foundation::hexEncoded(kKey, platform::foundation::HexLetters::upper) + "'";
    check(sqlite3_key(db, rawKey.data(), static_cast<int>(rawKey.size())), db);
    // The indexes exist before any row does, so the timed upsert pays for their upkeep on every
    // insert.
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                       "CREATE TABLE records (id INTEGER PRIMARY KEY AUTOINCREMENT, soup TEXT NOT NULL);"
                       "CREATE INDEX records_id ON records (json_extract(soup, '$.id'));"
                       "CREATE INDEX records_type ON records (json_extract(soup, '$.type'));",
                       nullptr, nullptr, nullptr),
          db);
    Times times;
    auto start = Clock::now();
    upsertRaw(db, all);
    times.upsert = bench::secondsSince(start);
    start = Clock::now();
    times.rows = queryRaw(db);
    times.query = bench::secondsSince(start);
    // Both times are already taken, so the work of closing is not counted.
    sqlite3_close_v2(db);
    return times;
}

void BM_DocumentStoreAgainstRawStatements(benchmark::State& state) {
    const auto all = entries();
    std::vector<double> storeUpserts, storeQueries, rawUpserts, rawQueries;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            const auto store = throughStore(all);
            const auto plain = raw(all);
            // A query that matched nothing would look fast, so both sides must return exactly
            // 1,000 rows before their times count.
            if (store.rows != plain.rows || store.rows != kEntries / 10) throw std::runtime_error("row counts differ");
            storeUpserts.push_back(store.upsert);
            storeQueries.push_back(store.query);
            rawUpserts.push_back(plain.upsert);
            rawQueries.push_back(plain.query);
        }
    }
    // Each series gets its own median, so the ratios below divide two medians and are not the
    // median of per-run ratios.
    const auto storeUpsert = bench::median(storeUpserts), rawUpsert = bench::median(rawUpserts);
    const auto storeQuery = bench::median(storeQueries), rawQuery = bench::median(rawQueries);
    state.counters["store_upsert_ms"] = storeUpsert * 1000;
    state.counters["raw_upsert_ms"] = rawUpsert * 1000;
    state.counters["upsert_ratio"] = storeUpsert / rawUpsert;
    state.counters["store_query_ms"] = storeQuery * 1000;
    state.counters["raw_query_ms"] = rawQuery * 1000;
    state.counters["query_ratio"] = storeQuery / rawQuery;
}

}  // namespace

// One iteration is enough because the function repeats both sides kRuns times itself.
BENCHMARK(BM_DocumentStoreAgainstRawStatements)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCH_PROGRAM_MAIN()
